/*
 * Tests how the main window decides on navigations. decide_main_navigation sorts each Navigation
 * into follow, stay or open_outside, and is_guarded_public_path lists the app paths that scripts
 * and forms may not reach. The helpers page, redirected and own build Navigation values with only
 * the fields these rules read. The handler test checks how the window's on_navigation callback
 * turns each decision into allow or deny. It also checks that an outside page reaches the URL
 * opener only while a user activation is left.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "context/build_config.hpp"
#include "main_window_fixture.hpp"
#include "test_support.hpp"
#include "windows/navigation_policy.hpp"
#include "windows/windows.hpp"

namespace shell {
namespace {

using Cause = platform::Navigation::Cause;
using platform::Navigation;

// APP comes from the build configuration, so these cases follow whatever web URL the build uses.
const std::string APP = build_config::QUORVANTA_WEB_URL;
const std::string IDP = "https://login.identity.example";
const std::string PHISH = "https://phish.example";

// Any field that is not set keeps Navigation's default; redirect and own_load are set only by the
// two helpers below.
Navigation page(Cause cause, std::string from, std::string to, bool gesture = false) {
  Navigation navigation;
  navigation.cause = cause;
  navigation.from_url = std::move(from);
  navigation.url = std::move(to);
  navigation.user_gesture = gesture;
  return navigation;
}

// A redirect is built as a link with the redirect flag set, and the cases below show it is
// followed whatever its target.
Navigation redirected(std::string from, std::string to) {
  auto navigation = page(Cause::link, std::move(from), std::move(to));
  navigation.redirect = true;
  return navigation;
}

// A load the window started itself has no previous page and is followed wherever it goes.
Navigation own(std::string to) {
  auto navigation = page(Cause::other, "", std::move(to));
  navigation.own_load = true;
  return navigation;
}

TEST(DecideMainNavigation, PagesStayOnTheAppAndForeignOriginsGoOutside) {
  const auto follow = MainNavigation::follow, outside = MainNavigation::open_outside,
             stay = MainNavigation::stay;
  const struct {
    const char* what;
    Navigation navigation;
    MainNavigation expected;
  } cases[] = {
      // Within the application.
      {"a link in the app", page(Cause::link, APP + "/en/invoices", APP + "/en/invoices/42"),
       follow},
      {"a form in the app", page(Cause::form, APP + "/en/sign-in", APP + "/en/sign-in"), follow},
      {"a script to the app's root", page(Cause::other, APP + "/en/invoices", APP + "/"), follow},
      {"a script to a public page", page(Cause::other, APP + "/en/invoices", APP + "/en/pricing"),
       stay},
      {"a form to a locale home", page(Cause::form, APP + "/en/invoices", APP + "/ar/"), stay},
      {"a path that merely starts like one",
       page(Cause::other, APP + "/en/invoices", APP + "/en/pricingx"), follow},
      {"a public page's look-alike in capitals",
       page(Cause::other, APP + "/en/invoices", APP + "/EN/pricing"), follow},
      // Out of the application.
      {"a script's location.href elsewhere",
       page(Cause::other, APP + "/en/invoices", PHISH + "/checkout"), outside},
      {"the same after a click", page(Cause::other, APP + "/en/invoices", PHISH + "/x", true),
       outside},
      {"a form posted elsewhere", page(Cause::form, APP + "/en/invoices", PHISH + "/steal"),
       outside},
      {"another port of the app's host",
       page(Cause::link, APP + "/en/invoices", "http://localhost:1/en/invoices"), outside},
      {"a non-web scheme", page(Cause::other, APP + "/en/invoices", "file:///etc/passwd"), outside},
      {"a blank page", page(Cause::other, APP + "/en/invoices", "about:blank"), outside},
      {"data", page(Cause::other, APP + "/en/invoices", "data:text/html,x"), outside},
      {"not a URL", page(Cause::other, APP + "/en/invoices", "::"), stay},
      // A foreign page that a redirect showed.
      {"a foreign page's link back to the app", page(Cause::link, PHISH + "/", APP + "/en/x"),
       follow},
      {"a foreign page's script to a public page", page(Cause::other, PHISH + "/", APP + "/en"),
       stay},
      {"a foreign page's location.assign to a third origin",
       page(Cause::other, PHISH + "/", "https://third.example/"), outside},
      {"an identity provider's form to itself",
       page(Cause::form, IDP + "/authorize", IDP + "/login?step=2"), follow},
      {"an identity provider's form back to the app",
       page(Cause::form, IDP + "/login", APP + "/auth/callback?code=1"), follow},
      {"a blank page's navigation to another blank page",
       page(Cause::other, "about:blank", "about:blank"), outside},
      // What no page asked for.
      {"a server redirect to the identity provider",
       redirected(APP + "/en/sign-in", IDP + "/authorize?client=app"), follow},
      {"a server redirect to a public page", redirected(APP + "/en/x", APP + "/en/pricing"),
       follow},
      {"the window's first page", own(APP + "/en/sign-in"), follow},
      {"an own load elsewhere", own(PHISH + "/"), follow},
      {"a reload of a foreign page", page(Cause::reload, PHISH + "/", PHISH + "/"), follow},
      {"a form's result reloaded", page(Cause::form_resubmitted, PHISH + "/", PHISH + "/post"),
       follow},
      {"history back to a page shown before", page(Cause::back_forward, APP + "/en/x", PHISH + "/"),
       follow},
  };
  // c.what names the failing case, since the table is checked in one loop.
  for (const auto& c : cases) EXPECT_EQ(decide_main_navigation(c.navigation), c.expected) << c.what;
}

// A true entry is a public page that a script or form navigation is kept from.
TEST(IsGuardedPublicPath, MatchesTheGuardsPatterns) {
  // The page tier checks the navigation guard on the same cases.
  const struct {
    const char* path;
    bool guarded;
  } cases[] = {
      {"/en", true},
      {"/en/", true},
      {"/ar", true},
      {"/ar/", true},
      {"/en/pricing", true},
      {"/en/marketing", true},
      {"/ar/marketing/launch", true},
      {"/en/marketingx", false},
      {"/en/e-invoicing-anything/more", true},
      {"/en/e-invoicing", false},
      {"/ar/uae-e-invoicing-x", true},
      {"/ar/uae-e-invoicing", false},
      {"/en/pint-ae-guide", true},
      {"/en/accredited-asp-partners/list", true},
      {"/en/free-zone-e-invoicing-uae", true},
      {"/en/white-label-e-invoicing-uae/", true},
      {"/en/consultancies", true},
      {"/en/download/linux", true},
      {"/en/blog/post-1", true},
      {"/en/blogger", false},
      {"/en/contact", true},
      {"/ar/pricing", true},
      {"/en/pricingx", false},
      {"/en/vs/", true},
      {"/en/vs", false},
      {"/en/vs/x", false},
      {"/en/tools/", true},
      {"/en/tools", false},
      {"/en/tools/vat-calculator", false},
      {"/en/integrations/", true},
      {"/ar/integrations", false},
      {"/en/integrations/sap", false},
      {"/en/erp", true},
      {"/en/documentation/api", true},
      {"/en/privacy", true},
      {"/en/terms", true},
      {"/en/support/tickets", true},
      {"/", false},
      {"/fr", false},
      {"/fr/pricing", false},
      {"/en/sign-in", false},
      {"/EN/pricing", false},
      {"/en/invoices", false},
      {"/de/blog", false},
      {"/en/Pricing", false},
  };
  // c.path names the failing path in the loop's output.
  for (const auto& c : cases) EXPECT_EQ(is_guarded_public_path(c.path), c.guarded) << c.path;
}

class MainNavigationHandler : public testing::MainWindowFixture {
 protected:
  // The main window is built on the app's invoice list, the same start as in the decision table.
  MainNavigationHandler() : MainWindowFixture(APP + "/en/invoices") {}
};

TEST_F(MainNavigationHandler, WhatGoesOutsideTakesTheURLOpenersRules) {
  const auto& ask = fake->options().on_navigation;
  ASSERT_TRUE(ask);
  const auto allow = platform::NavigationResponse::allow, deny = platform::NavigationResponse::deny;
  // follow maps to allow, and stay maps to deny without opening anything.
  EXPECT_EQ(ask(page(Cause::link, APP + "/en/invoices", APP + "/en/invoices/42")), allow);
  EXPECT_EQ(ask(page(Cause::other, APP + "/en/invoices", APP + "/en/pricing")), deny);
  EXPECT_TRUE(opened().empty());
  // One user action, one launch; a refused scheme spends none.
  fake->set_user_activations(1);
  // A file URL is denied and does not use up the one activation.
  EXPECT_EQ(ask(page(Cause::other, APP + "/", "file:///etc/passwd")), deny);
  EXPECT_EQ(ask(page(Cause::other, APP + "/", PHISH + "/1")), deny);
  // The second foreign page is denied but not opened, because the first one used the only
  // activation.
  EXPECT_EQ(ask(page(Cause::other, APP + "/", PHISH + "/2")), deny);
  EXPECT_EQ(opened(), std::vector<std::string>{"open_uri:" + PHISH + "/1"});
  // The splash has no say in navigations.
  ASSERT_TRUE(build_splash_window(*fx.app));
  // The splash window has no navigation callback, so it takes no navigation decisions.
  EXPECT_FALSE(fx.backend->window("splash")->options().on_navigation);
}

}  // namespace
}  // namespace shell
