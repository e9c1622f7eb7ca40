// Requests of a page for a new window.
#include <set>

#include "harness.hpp"
#include "tests/common/loopback.hpp"

namespace gtk_test {
namespace {

using platform::NewWindowResponse;

struct Requests {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::thread::id>> seen;
  std::size_t size() {
    std::lock_guard lock(mutex);
    return seen.size();
  }
};

// A window on the opener page whose handler answers `answer`, once the page
// has set its cookie and reported.
platform::Window opener_window(const std::string& label, NewWindowResponse answer,
                               const std::shared_ptr<Requests>& requests) {
  auto options = page_window(label, server().url("/opener.html"));
  options.on_new_window = [=](const std::string& url) {
    std::lock_guard lock(requests->mutex);
    requests->seen.push_back({url, std::this_thread::get_id()});
    return answer;
  };
  auto window = build(options);
  EXPECT_TRUE(wait_for_report(label, "opener", 60s));
  EXPECT_TRUE(
      window.eval("document.getElementById('blank').click();"
                  "window.open('/target.html?script');"));
  EXPECT_TRUE(wait_until([&] { return requests->size() == 2; }, 60s)) << requests->size();
  return window;
}

void serve_pages() {
  server().serve("/opener.html", "text/html", R"html(<!DOCTYPE html>
<a id="blank" href="/target.html?link" target="_blank">link</a>
<script>
document.cookie = 'session=opener; path=/';
__DESKTOP__.core.invoke('test.report', { opener: true });
</script>)html");
  server().serve("/target.html", "text/html",
                 "<!DOCTYPE html><title>Opened target</title><p>target</p>");
}

std::vector<test_common::HttpServer::Request> target_requests() {
  std::vector<test_common::HttpServer::Request> found;
  for (const auto& request : server().requests())
    if (request.target.rfind("/target.html", 0) == 0) found.push_back(request);
  return found;
}

TEST(NewWindow, TheHandlerSeesEveryRequestOnTheMainThreadAndADenialOpensNothing) {
  serve_pages();
  const std::string label = unique_name("denying");
  auto requests = std::make_shared<Requests>();
  auto window = opener_window(label, NewWindowResponse::deny, requests);
  std::lock_guard lock(requests->mutex);
  std::set<std::string> urls;
  for (const auto& [url, thread] : requests->seen) {
    urls.insert(url);
    EXPECT_EQ(thread, main_thread());
  }
  EXPECT_EQ(urls, (std::set<std::string>{server().url("/target.html?link"),
                                         server().url("/target.html?script")}));
  EXPECT_EQ(window.url().value(), server().url("/opener.html"));
  EXPECT_FALSE(app().get_window("new-window-1"));
  EXPECT_TRUE(target_requests().empty());
}

TEST(NewWindow, AnAllowedRequestOpensAWindowOfItsOwnInTheSameSession) {
  serve_pages();
  const std::string label = unique_name("allowing");
  auto requests = std::make_shared<Requests>();
  auto window = opener_window(label, NewWindowResponse::allow, requests);

  // One window per request, each a window of the app with the page loaded
  // and the opener's cookie sent along.
  ASSERT_TRUE(wait_until([] { return target_requests().size() == 2; }, 60s));
  std::set<std::string> paths;
  for (const auto& request : target_requests()) {
    paths.insert(request.target);
    auto cookie = request.headers.find("cookie");
    ASSERT_NE(cookie, request.headers.end()) << request.target;
    EXPECT_EQ(cookie->second, "session=opener");
  }
  EXPECT_EQ(paths, (std::set<std::string>{"/target.html?link", "/target.html?script"}));
  for (const char* opened : {"new-window-1", "new-window-2"}) {
    SCOPED_TRACE(opened);
    ASSERT_TRUE(wait_until([&] { return app().get_window(opened).has_value(); }));
    auto popup = *app().get_window(opened);
    EXPECT_TRUE(wait_until([&] {
      auto shown = popup.is_visible();
      return shown && *shown;
    }));
  }
  EXPECT_EQ(window.url().value(), server().url("/opener.html"));

  // Shown at the default size under the page's title, and closable.
  auto x_window = wait_for_x_window("Opened target");
  ASSERT_TRUE(x_window);
  auto facts = wait_for_facts(*x_window, [](const XWindowFacts& f) { return f.mapped; });
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->width, 800);
  EXPECT_EQ(facts->height, 600);
  for (const char* opened : {"new-window-1", "new-window-2"}) {
    ASSERT_TRUE(app().get_window(opened)->close());
    EXPECT_TRUE(wait_until([&] { return !app().get_window(opened); })) << opened;
  }
}

}  // namespace
}  // namespace gtk_test
