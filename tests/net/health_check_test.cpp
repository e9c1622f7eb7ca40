/*
 * Tests fetch_server_status and run_health_check against local HTTP servers whose replies are
 * scripted per request. The responder builders below return functions from path and request index
 * to a raw reply, which HttpServer writes out; a reply flagged true is left open without sending
 * more, so tests can check that the status is taken from the head without waiting for a body. The
 * parameterised cases cover statuses, redirect limits and malformed replies; the request tests
 * look at the bytes sent, the schemes accepted and the time limits; TLS is tried against a
 * self-signed openssl server; and the last fixture runs whole health checks in the fake backend's
 * virtual time, collecting stderr lines and page events.
 */
#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "network/health_check.hpp"
#include "network/tcp_probe.hpp"
#include "platform/fake/fake_backend.hpp"
#include "test_support.hpp"
#include "tests/common/loopback.hpp"
#include "tests/common/time_scale.hpp"

namespace shell {
namespace {

using namespace std::chrono_literals;
using test_common::HttpServer;
using test_common::scaled;
using Reply = HttpServer::Reply;
using Clock = std::chrono::steady_clock;

// The cast to unsigned char keeps std::tolower defined for bytes above 127.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// /r/N redirects to /r/N-1; /r/0 answers `final_code`.
HttpServer::Responder redirect_chain(int final_code) {
  return [final_code](const std::string& path, std::size_t) {
    // substr(3) skips "/r/": "/r/5" gives 5 and a 302 to /r/4, so five hops reach /r/0 and its
    // final status.
    const int left = std::stoi(path.substr(3));
    if (left == 0) return HttpServer::status(final_code);
    return HttpServer::status(302, "Location: /r/" + std::to_string(left - 1) + "\r\n");
  };
}

// "/" redirects to "/final" with a body that never comes; "/final" answers
// `final_code`.
HttpServer::Responder redirect_with_a_stalled_body(int final_code) {
  return [final_code](const std::string& path, std::size_t) -> Reply {
    if (path == "/final") return HttpServer::status(final_code);
    // The 302 promises 100000 body bytes and holds the connection open, so following it means not
    // waiting for that body.
    return {"HTTP/1.1 302 Found\r\nLocation: /final\r\nContent-Length: 100000\r\n\r\n", true};
  };
}

// Answers the requests in turn from `replies`; later ones get the last reply.
HttpServer::Responder in_turn(std::vector<Reply> replies) {
  return [replies](const std::string&, std::size_t index) {
    // index counts the server's requests; min repeats the last reply once the list runs out, so
    // {502, 200} answers 502 and then 200 to every later request.
    return replies[std::min(index, replies.size() - 1)];
  };
}

// An empty reply on a connection held open: the request is accepted but nothing is ever sent back.
const Reply NEVER_ANSWERS{"", true};

struct FetchCase {
  std::string name;
  HttpServer::Responder responder;
  std::string path;
  std::optional<std::uint16_t> status;  // none: no response
};

// Lets googletest print a case by its name instead of dumping its bytes.
void PrintTo(const FetchCase& c, std::ostream* os) { *os << c.name; }

class FetchServerStatus : public ::testing::TestWithParam<FetchCase> {};

TEST_P(FetchServerStatus, TakesTheFinalStatusAtOnce) {
  const FetchCase& c = GetParam();
  HttpServer server(c.responder);
  const auto start = Clock::now();
  const auto outcome = fetch_server_status(server.url(c.path));
  // No case may wait for a time limit, not even those whose body never ends; the bound goes
  // through scaled().
  EXPECT_LT(Clock::now() - start, scaled(2s)) << "the head was there at once";
  if (!c.status) {
    EXPECT_FALSE(outcome);
    return;
  }
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->status, *c.status);
  // server_error holds exactly for statuses of 500 and above, which the 499 and 500 cases bracket.
  EXPECT_EQ(outcome->server_error, *c.status >= 500);
}

// The cases cover a 103 before the 502, which is skipped for the final status; a 300 without
// Location, which is final; /r/5, five redirects, which are followed; /r/6, a sixth redirect,
// which gives no outcome; a reply that is not HTTP; and a connection closed without any reply.
INSTANTIATE_TEST_SUITE_P(
    Responses, FetchServerStatus,
    ::testing::Values(
        FetchCase{"Ok", in_turn({HttpServer::status(200)}), "/", 200},
        FetchCase{"NotFound", in_turn({HttpServer::status(404)}), "/", 404},
        FetchCase{"Unauthorized", in_turn({HttpServer::status(401)}), "/", 401},
        FetchCase{"JustBelowServerError", in_turn({HttpServer::status(499)}), "/", 499},
        FetchCase{"ServerError", in_turn({HttpServer::status(500)}), "/", 500},
        FetchCase{"Unavailable", in_turn({HttpServer::status(503)}), "/", 503},
        FetchCase{"UnavailableWithAnEndlessBody",
                  in_turn({{"HTTP/1.1 503 Service Unavailable\r\nTransfer-Encoding: chunked\r\n\r\n"
                            "5\r\nhello\r\n",
                            true}}),
                  "/", 503},
        FetchCase{
            "UnavailableWithABodyThatNeverComes",
            in_turn({{"HTTP/1.1 503 Service Unavailable\r\nContent-Length: 100000\r\n\r\n", true}}),
            "/", 503},
        FetchCase{"AfterAnInterimResponse",
                  in_turn({{"HTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\n"
                            "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n",
                            true}}),
                  "/", 502},
        FetchCase{"ARedirectWithoutLocationIsFinal", in_turn({HttpServer::status(300)}), "/", 300},
        FetchCase{"FiveRedirects", redirect_chain(200), "/r/5", 200},
        FetchCase{"FiveRedirectsToAServerError", redirect_chain(500), "/r/5", 500},
        FetchCase{"SixRedirects", redirect_chain(200), "/r/6", std::nullopt},
        FetchCase{"ARedirectWhoseBodyNeverComes", redirect_with_a_stalled_body(503), "/", 503},
        FetchCase{"NotHttp", in_turn({{"garbage\r\n\r\n"}}), "/", std::nullopt},
        FetchCase{"ClosedWithoutAnswer", in_turn({{""}}), "/", std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(FetchServerStatusRequest, IsAPlainGetOnAConnectionOfItsOwn) {
  HttpServer server(in_turn({{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, true}}));
  ASSERT_TRUE(fetch_server_status(server.url("/en?x=1")));
  ASSERT_TRUE(fetch_server_status(server.url("/en?x=1")));
  // Two fetches make two connections: a connection is never reused between fetches.
  EXPECT_EQ(server.connections(), 2u);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  // Lower-cased because methods and header names are compared without case here.
  const std::string head = lower(requests[0].head);
  EXPECT_TRUE(head.starts_with("get /en?x=1 http/1.1\r\n")) << requests[0].head;
  EXPECT_NE(head.find("\r\nhost: 127.0.0.1:"), std::string::npos) << requests[0].head;
  // None of these headers may be sent with the request.
  for (const char* header : {"user-agent:", "cookie:", "content-length:", "authorization:"})
    EXPECT_EQ(head.find(header), std::string::npos) << requests[0].head;
}

// Each 3xx with a Location to a second server: followed or final.
TEST(FetchServerStatusRequest, FollowsOnlyTheRedirectStatusesOfHttp) {
  struct Case {
    int code;
    bool followed;
  };
  for (const Case c :
       {Case{301, true}, Case{302, true}, Case{303, true}, Case{307, true}, Case{308, true},
        Case{300, false}, Case{304, false}, Case{305, false}, Case{306, false}}) {
    // The target answers 204, so a followed redirect is told apart from the 3xx itself, and its
    // connection count shows whether it was reached.
    HttpServer target(in_turn({HttpServer::status(204)}));
    HttpServer server(in_turn({HttpServer::status(c.code, "Location: " + target.url() + "\r\n")}));
    const auto outcome = fetch_server_status(server.url());
    ASSERT_TRUE(outcome) << c.code;
    EXPECT_EQ(outcome->status, c.followed ? 204 : c.code);
    EXPECT_FALSE(outcome->server_error) << c.code;
    EXPECT_EQ(target.connections(), c.followed ? 1u : 0u) << c.code;
  }
}

TEST(FetchServerStatusRequest, RedirectsGoToHttpAndHttpsOnly) {
  // The ftp URL points at a real HTTP listener, so any attempt to follow it would show as a
  // connection.
  HttpServer ftp_target(in_turn({HttpServer::status(200)}));
  HttpServer server(in_turn({HttpServer::status(
      302, "Location: ftp://127.0.0.1:" + std::to_string(ftp_target.port()) + "/\r\n")}));
  EXPECT_FALSE(fetch_server_status(server.url()));
  EXPECT_EQ(ftp_target.connections(), 0u);
}

TEST(FetchServerStatusRequest, OtherSchemesAndBadUrlsGetNoResponse) {
  HttpServer server(in_turn({HttpServer::status(200)}));
  const std::string port = std::to_string(server.port());
  for (const std::string& url : std::vector<std::string>{"ftp://127.0.0.1:" + port + "/",
                                                         "file:///etc/hostname", "not a url", ""})
    EXPECT_FALSE(fetch_server_status(url)) << url;
  // None of these URLs may even open a connection to the server.
  EXPECT_EQ(server.connections(), 0u);
}

TEST(FetchServerStatusRequest, AHeadThatStopsHalfWayRunsIntoTheLimit) {
  // The head stops in the middle of a header name and the connection stays open.
  HttpServer server(in_turn({{"HTTP/1.1 200 OK\r\nContent-Le", true}}));
  const auto start = Clock::now();
  EXPECT_FALSE(fetch_server_status(server.url(), 1s));
  // The fetch gives up at the 1 s limit it was passed, neither sooner nor much later.
  EXPECT_GE(Clock::now() - start, 1s);
  EXPECT_LT(Clock::now() - start, 1s + scaled(2s));
}

TEST(FetchServerStatusRequest, SlowAServerThatNeverAnswersGivesNoResponseAfterTwelveSeconds) {
  HttpServer server(in_turn({NEVER_ANSWERS}));
  const auto start = Clock::now();
  EXPECT_FALSE(fetch_server_status(server.url()));
  const auto took = Clock::now() - start;
  // Without a limit argument, the fetch waits for HEALTH_REQUEST_TIMEOUT, plus at most a scaled
  // second.
  EXPECT_GE(took, HEALTH_REQUEST_TIMEOUT);
  EXPECT_LT(took, HEALTH_REQUEST_TIMEOUT + scaled(1s));
}

// A self-signed certificate served by `openssl s_server`.
class SelfSignedServer {
 public:
  explicit SelfSignedServer(const std::filesystem::path& dir) : port_(test_common::closed_port()) {
    const std::string key = (dir / "key.pem").string(), cert = (dir / "cert.pem").string();
    const std::string make_cert =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
        "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
        key + " -out " + cert + " 2>/dev/null";
    // If the certificate cannot be made, no child is forked: pid_ stays -1, ready_ stays false and
    // the destructor does nothing.
    if (std::system(make_cert.c_str()) != 0) return;
    const std::string accept = "127.0.0.1:" + std::to_string(port_);
    pid_ = ::fork();
    // The child execs openssl s_server with -www, which answers a GET with a page; _exit(127)
    // keeps a failed exec from running on into the test code.
    if (pid_ == 0) {
      ::execlp("openssl", "openssl", "s_server", "-quiet", "-www", "-accept", accept.c_str(),
               "-cert", cert.c_str(), "-key", key.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Up to 200 attempts, each a connect of at most 100 ms plus a 25 ms pause, so readiness is
    // awaited for about 25 s at most.
    for (int i = 0; i < 200 && !ready_; ++i) {
      ready_ = tcp_connects_within(accept, 100ms);
      if (!ready_) std::this_thread::sleep_for(25ms);
    }
  }
  ~SelfSignedServer() {
    // Only a forked child is signalled, and waitpid then reaps it.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  bool ready() const { return ready_; }
  std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  std::uint16_t port_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

// The status that a client trusting any certificate gets.
unsigned status_without_verification(const std::string& url) {
  // A session with a 5 s timeout whose accept-certificate handler returns TRUE, accepting any
  // certificate.
  SoupSession* session = soup_session_new_with_options("timeout", 5, nullptr);
  SoupMessage* message = soup_message_new("GET", url.c_str());
  g_signal_connect(message, "accept-certificate",
                   G_CALLBACK(+[](SoupMessage*, GTlsCertificate*, GTlsCertificateFlags) {
                     return gboolean(TRUE);
                   }),
                   nullptr);
  GBytes* body = soup_session_send_and_read(session, message, nullptr, nullptr);
  // 0 stands for a send that failed and gave no body.
  const unsigned status = body ? soup_message_get_status(message) : 0;
  if (body) g_bytes_unref(body);
  g_object_unref(message);
  g_object_unref(session);
  return status;
}

TEST(FetchServerStatusTls, ACertificateThatDoesNotVerifyGivesNoResponse) {
  shell::testing::TempDir dir;
  SelfSignedServer server(dir.path());
  ASSERT_TRUE(server.ready()) << "openssl s_server did not start";
  EXPECT_FALSE(fetch_server_status(server.url()));
  // Only now: GLib's TLS keeps a session that a client accepted for
  // resumption, and a later client in the same process resumes it unchecked.
  EXPECT_EQ(status_without_verification(server.url()), 200u) << "the server answers";
}

// Whole health checks against the local server: real requests, the 5 s
// confirmation in virtual time.
class HealthCheckAgainstServer : public ::testing::Test {
 protected:
  struct Outcome {
    // The stderr lines printed during the check, and the names of the page events the fake backend
    // recorded.
    std::vector<std::string> lines;
    std::vector<std::string> events;
  };

  Outcome check(const std::string& url, const StatusFetch& fetch) {
    ::testing::internal::CaptureStderr();
    auto& runtime = fx.backend->fake_runtime();
    // The check runs as a task on the fake runtime; advancing the virtual clock by RECHECK_DELAY
    // lets its re-check run without real waiting.
    runtime.spawn(run_health_check(*fx.app, url, fetch));
    runtime.advance(RECHECK_DELAY);
    Outcome outcome;
    std::string printed = ::testing::internal::GetCapturedStderr();
    // Splits the captured output at each newline; a last line without a newline is dropped.
    for (std::size_t end; (end = printed.find('\n')) != std::string::npos;) {
      outcome.lines.push_back(printed.substr(0, end));
      printed.erase(0, end + 1);
    }
    for (const auto& e : fx.backend->page_events()) outcome.events.push_back(e.name);
    // Every spawned task must have ended within that single advance.
    EXPECT_EQ(runtime.live_tasks(), 0u);
    return outcome;
  }
  Outcome check(const std::string& url) {
    return check(url, [](const std::string& u) { return fetch_server_status(u); });
  }

  // dir is declared before fx, so it exists when fx is made from its path.
  shell::testing::TempDir dir;
  platform::fake::FakeApp fx = platform::fake::make_fake_app(dir.path());
};

// The line printed on the first server error, before the re-check.
std::string first_line(int status, const std::string& url) {
  return "[vq-desktop] HTTP health check: server error " + std::to_string(status) + " from " + url +
         " — confirming before surfacing";
}
// The line printed when the re-check also gets a server error.
std::string confirmation_line(int status) {
  return "[vq-desktop] HTTP health check: server error " + std::to_string(status) +
         " confirmed on re-check";
}

TEST_F(HealthCheckAgainstServer, OkAndClientErrorsAreHealthy) {
  for (int code : {200, 404}) {
    HttpServer server(in_turn({HttpServer::status(code)}));
    const auto outcome = check(server.url());
    EXPECT_TRUE(outcome.lines.empty()) << code;
    // A healthy first answer makes no re-check, so only one request is made.
    EXPECT_EQ(server.requests().size(), 1u) << code;
  }
  // fx is shared by both rounds, so each check adds one SERVER_OK_EVENT, two in all.
  EXPECT_EQ(fx.backend->page_events_named(SERVER_OK_EVENT).size(), 2u);
  EXPECT_EQ(fx.backend->page_events().size(), 2u);
}

TEST_F(HealthCheckAgainstServer, AServerErrorTwiceIsConfirmed) {
  HttpServer server(in_turn({HttpServer::status(503)}));
  const auto outcome = check(server.url());
  EXPECT_EQ(outcome.lines,
            (std::vector<std::string>{first_line(503, server.url()), confirmation_line(503)}));
  EXPECT_EQ(outcome.events, std::vector<std::string>{SERVER_ERROR_EVENT});
  // Two connections: the first check and its re-check.
  EXPECT_EQ(server.connections(), 2u);
}

TEST_F(HealthCheckAgainstServer, AServerErrorThenOkIsHealthy) {
  HttpServer server(in_turn({HttpServer::status(502), HttpServer::status(200)}));
  const auto outcome = check(server.url());
  EXPECT_EQ(outcome.lines, std::vector<std::string>{first_line(502, server.url())});
  // A 200 on the re-check clears the first 502: only the first line is printed and the event is
  // OK.
  EXPECT_EQ(outcome.events, std::vector<std::string>{SERVER_OK_EVENT});
}

TEST_F(HealthCheckAgainstServer, AServerErrorThenNoAnswerIsHealthy) {
  HttpServer server(in_turn({HttpServer::status(500), NEVER_ANSWERS}));
  const auto outcome =
      check(server.url(), [](const std::string& u) { return fetch_server_status(u, 1s); });
  EXPECT_EQ(outcome.lines, std::vector<std::string>{first_line(500, server.url())});
  EXPECT_EQ(outcome.events, std::vector<std::string>{SERVER_OK_EVENT});
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(HealthCheckAgainstServer, NoAnswerIsHealthy) {
  HttpServer server(in_turn({NEVER_ANSWERS}));
  const auto outcome =
      check(server.url(), [](const std::string& u) { return fetch_server_status(u, 1s); });
  EXPECT_TRUE(outcome.lines.empty());
  EXPECT_EQ(outcome.events, std::vector<std::string>{SERVER_OK_EVENT});
  // No answer at all is healthy from the start, so there is no re-check.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HealthCheckAgainstServer, RedirectChainsCountTheFinalStatus) {
  HttpServer ok(redirect_chain(200));
  EXPECT_EQ(check(ok.url("/r/5")).events, std::vector<std::string>{SERVER_OK_EVENT});
  // A fresh fake app starts with no page events, so each check's events are only its own.
  fx = platform::fake::make_fake_app(dir.path());
  // Six redirects give no response, which counts as healthy.
  EXPECT_EQ(check(ok.url("/r/6")).events, std::vector<std::string>{SERVER_OK_EVENT});

  HttpServer failing(redirect_chain(500));
  fx = platform::fake::make_fake_app(dir.path());
  const auto outcome = check(failing.url("/r/5"));
  EXPECT_EQ(outcome.lines, (std::vector<std::string>{first_line(500, failing.url("/r/5")),
                                                     confirmation_line(500)}));
  EXPECT_EQ(outcome.events, std::vector<std::string>{SERVER_ERROR_EVENT});
}

TEST_F(HealthCheckAgainstServer, ASelfSignedServerIsHealthy) {
  SelfSignedServer server(dir.path());
  ASSERT_TRUE(server.ready()) << "openssl s_server did not start";
  const auto outcome = check(server.url());
  // The certificate does not verify, so the fetch gives no response; the check counts that as
  // healthy and prints nothing.
  EXPECT_TRUE(outcome.lines.empty());
  EXPECT_EQ(outcome.events, std::vector<std::string>{SERVER_OK_EVENT});
}

}  // namespace
}  // namespace shell
