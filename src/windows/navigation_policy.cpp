/*
 * Decides where each document the main window's top frame is about to show should go.
 * decide_main_navigation follows what the page did not start itself. Of what the page starts,
 * moves to the web application are followed except to guarded public paths, and moves within the
 * shown document's origin are followed; any other target is sent outside. handle_main_navigation
 * turns the decision into allow or deny and calls the URL opener for outside targets.
 */
#include "windows/navigation_policy.hpp"

#include <algorithm>
#include <array>
#include <regex>
#include <string>
#include <vector>

#include "platform/components/url_opener.hpp"
#include "platform/url/url.hpp"
#include "windows/main_window.hpp"
#include "windows/web_app.hpp"

namespace shell {
namespace {

// The navigation guard's list in scripts/main_page.js, matched against a
// path alone, case-sensitively.
constexpr std::array<const char*, 21> GUARDED_PUBLIC_PATHS = {
    "^/(?:en|ar)/?$",
    "^/(?:en|ar)/marketing(?:/|$)",
    "^/(?:en|ar)/e-invoicing-",
    "^/(?:en|ar)/uae-e-invoicing-",
    "^/(?:en|ar)/pint-ae-guide(?:/|$)",
    "^/(?:en|ar)/accredited-asp-partners(?:/|$)",
    "^/(?:en|ar)/free-zone-e-invoicing-uae(?:/|$)",
    "^/(?:en|ar)/white-label-e-invoicing-uae(?:/|$)",
    "^/(?:en|ar)/consultancies(?:/|$)",
    "^/(?:en|ar)/download(?:/|$)",
    "^/(?:en|ar)/blog(?:/|$)",
    "^/(?:en|ar)/contact(?:/|$)",
    "^/(?:en|ar)/pricing(?:/|$)",
    "^/(?:en|ar)/vs/(?:$)",
    "^/(?:en|ar)/tools/(?:$)",
    "^/(?:en|ar)/integrations/(?:$)",
    "^/(?:en|ar)/erp(?:/|$)",
    "^/(?:en|ar)/documentation(?:/|$)",
    "^/(?:en|ar)/privacy(?:/|$)",
    "^/(?:en|ar)/terms(?:/|$)",
    "^/(?:en|ar)/support(?:/|$)",
};

// Compiled on the first call. A function-local static is initialized once and safely across
// threads, and the vector then lasts for the whole process.
const std::vector<std::regex>& guarded_patterns() {
  static const std::vector<std::regex> patterns = [] {
    std::vector<std::regex> compiled;
    for (const char* source : GUARDED_PUBLIC_PATHS) compiled.emplace_back(source);
    return compiled;
  }();
  return patterns;
}

bool is_started_by_page(const platform::Navigation& navigation) {
  using Cause = platform::Navigation::Cause;
  // The shell's own loads and redirects are followed whatever their cause.
  if (navigation.own_load || navigation.redirect) return false;
  // A resubmitted form is a reload or a history move of its result.
  return navigation.cause != Cause::back_forward && navigation.cause != Cause::reload &&
         navigation.cause != Cause::form_resubmitted;
}

}  // namespace

bool is_guarded_public_path(std::string_view path) {
  // The patterns are anchored with ^ and searched on the path alone. "/en/blog/post" matches the
  // blog pattern and "/en/blogger" does not. The vs, tools and integrations patterns match only
  // "/en/vs/" itself, not "/en/vs/x" or "/en/vs".
  const std::string text(path);
  return std::any_of(guarded_patterns().begin(), guarded_patterns().end(),
                     [&](const std::regex& pattern) { return std::regex_search(text, pattern); });
}

MainNavigation decide_main_navigation(const platform::Navigation& navigation) {
  // What the page did not start is followed even to another origin, which is how an identity
  // provider's redirect chain keeps working.
  if (!is_started_by_page(navigation)) return MainNavigation::follow;
  auto target = platform::url::Url::parse(navigation.url);
  // A page-started target that cannot be parsed goes nowhere.
  if (!target) return MainNavigation::stay;
  if (is_web_app_url(*target))
    return is_guarded_public_path(target->pathname()) ? MainNavigation::stay
                                                      : MainNavigation::follow;
  // If the shown URL cannot be parsed, the target counts as another origin and is sent outside.
  auto shown = platform::url::Url::parse(navigation.from_url);
  // Opaque origins equal nothing, themselves included.
  if (shown && !shown->origin().opaque && shown->origin() == target->origin())
    return MainNavigation::follow;
  return MainNavigation::open_outside;
}

platform::NavigationResponse handle_main_navigation(platform::App& app,
                                                    const platform::Navigation& navigation) {
  switch (decide_main_navigation(navigation)) {
    case MainNavigation::follow:
      return platform::NavigationResponse::allow;
    case MainNavigation::open_outside:
      // Refused (a scheme that may not leave, no user action) or failed:
      // the window stays all the same.
      if (auto main = main_window(app)) (void)platform::open_url(app, *main, navigation.url);
      return platform::NavigationResponse::deny;
    case MainNavigation::stay:
      break;
  }
  // Reached by stay, and by any value outside the three enumerators.
  return platform::NavigationResponse::deny;
}

}  // namespace shell
