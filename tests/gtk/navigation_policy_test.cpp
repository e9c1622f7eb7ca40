// A window's navigation handler on the real web view: it hears of the top
// frame's documents only, with what started each, and a denied one is never
// shown.
#include <mutex>

#include "harness.hpp"
#include "tests/common/loopback.hpp"

namespace gtk_test {
namespace {

using platform::Navigation;
using platform::NavigationResponse;

// What the handler was asked, in order; it denies every URL containing
// "refused".
struct Asked {
  std::mutex mutex;
  std::vector<Navigation> seen;

  std::vector<Navigation> all() {
    std::lock_guard lock(mutex);
    return seen;
  }
  std::optional<Navigation> of(const std::string& url) {
    for (const auto& navigation : all())
      if (navigation.url == url) return navigation;
    return std::nullopt;
  }
};

TEST(NavigationPolicy, TheHandlerHearsOfTopFrameDocumentsAndADeniedOneIsNotShown) {
  // Another port is another origin.
  test_common::HttpServer elsewhere;
  elsewhere.serve("/framed.html", "text/html", "<p>framed</p>");
  elsewhere.serve("/refused.html", "text/html", "<p>refused</p>");
  elsewhere.serve("/landing.html", "text/html", "<p>landing</p>");
  const std::string landing = elsewhere.url("/landing.html");
  test_common::HttpServer site([&](const std::string& target, std::size_t) {
    if (target == "/jump")
      return test_common::HttpServer::status(302, "Location: " + landing + "\r\n");
    return test_common::HttpServer::status(404);
  });
  const std::string first = site.url("/first.html");
  site.serve("/first.html", "text/html",
             "<iframe src=\"" + elsewhere.url("/framed.html") + "\"></iframe>");

  auto asked = std::make_shared<Asked>();
  auto options = page_window(unique_name("navigations"), first);
  options.on_navigation = [asked](const Navigation& navigation) {
    std::lock_guard lock(asked->mutex);
    asked->seen.push_back(navigation);
    return navigation.url.find("refused") == std::string::npos ? NavigationResponse::allow
                                                               : NavigationResponse::deny;
  };
  auto loads = PageLoads::record(options);
  auto window = build(options);
  ASSERT_TRUE(loads->wait_for(platform::PageLoadEvent::finished, first));
  ASSERT_TRUE(wait_until([&] {
    for (const auto& request : elsewhere.requests())
      if (request.target == "/framed.html") return true;
    return false;
  }));

  // The window's own first page, which no page asked for.
  auto own = asked->of(first);
  ASSERT_TRUE(own);
  EXPECT_TRUE(own->own_load);
  EXPECT_FALSE(own->redirect);

  // A script's navigation elsewhere, denied: the document came and is not shown.
  const std::string refused = elsewhere.url("/refused.html");
  ASSERT_TRUE(window.eval("window.location.assign('" + refused + "')"));
  ASSERT_TRUE(wait_until([&] { return asked->of(refused).has_value(); }));
  auto denied = *asked->of(refused);
  EXPECT_EQ(denied.cause, Navigation::Cause::other);
  EXPECT_FALSE(denied.own_load);
  EXPECT_FALSE(denied.redirect);
  EXPECT_EQ(denied.from_url, first);
  EXPECT_EQ(window.url().value(), first);

  // A server's redirect is told as one; the page it leads to is shown, and
  // the denied one never was.
  ASSERT_TRUE(window.eval("window.location.assign('" + site.url("/jump") + "')"));
  ASSERT_TRUE(loads->wait_for(platform::PageLoadEvent::finished, landing));
  auto redirected = asked->of(landing);
  ASSERT_TRUE(redirected);
  EXPECT_TRUE(redirected->redirect);
  EXPECT_EQ(redirected->from_url, first);
  // Its load started (the request went out) and never finished.
  for (const auto& load : loads->loads()) {
    if (load.event == platform::PageLoadEvent::finished) {
      EXPECT_NE(load.url, refused);
    }
  }
  EXPECT_EQ(window.url().value(), landing);

  // The frame's document is no concern of the handler.
  for (const auto& navigation : asked->all())
    EXPECT_EQ(navigation.url.find("framed"), std::string::npos) << navigation.url;
}

}  // namespace
}  // namespace gtk_test
