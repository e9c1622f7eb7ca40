// Requests of a page for a new window.
#include <set>

#include "harness.hpp"
#include "loopback_server.hpp"

namespace gtk_test {
namespace {

TEST(NewWindow, TheHandlerSeesEveryRequestAndNoWindowOpensInside) {
  server().serve("/opener.html", "text/html", R"html(<!DOCTYPE html>
<a id="blank" href="/target.html?link" target="_blank">link</a>
<script>__DESKTOP__.core.invoke('test.report', { opener: true })</script>)html");
  server().serve("/target.html", "text/html", "<p>target</p>");
  for (auto answer : {platform::NewWindowResponse::deny, platform::NewWindowResponse::allow}) {
    const std::string label = unique_name("opener");
    SCOPED_TRACE(label);
    auto options = page_window(label, server().url("/opener.html"));
    auto mutex = std::make_shared<std::mutex>();
    auto requests = std::make_shared<std::vector<std::pair<std::string, std::thread::id>>>();
    options.on_new_window = [=](const std::string& url) {
      std::lock_guard lock(*mutex);
      requests->push_back({url, std::this_thread::get_id()});
      return answer;
    };
    auto window = build(options);
    ASSERT_TRUE(wait_for_report(label, "opener"));
    ASSERT_TRUE(
        window.eval("document.getElementById('blank').click();"
                    "window.open('/target.html?script');"));
    ASSERT_TRUE(wait_until([&] {
      std::lock_guard lock(*mutex);
      return requests->size() == 2;
    })) << requests->size();
    std::lock_guard lock(*mutex);
    std::set<std::string> urls;
    for (const auto& [url, thread] : *requests) {
      urls.insert(url);
      EXPECT_EQ(thread, main_thread());
    }
    EXPECT_EQ(urls, (std::set<std::string>{server().url("/target.html?link"),
                                           server().url("/target.html?script")}));
    EXPECT_EQ(window.url().value(), server().url("/opener.html"));
  }
  // Neither answer loaded the target anywhere.
  for (const auto& request : server().requests())
    EXPECT_NE(request.path.rfind("/target.html", 0), 0u);
}

}  // namespace
}  // namespace gtk_test
