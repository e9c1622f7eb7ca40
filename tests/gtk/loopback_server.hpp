#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gtk_test {

// A small HTTP/1.1 server on 127.0.0.1 serving fixed pages, each connection
// on a thread of its own, and keeping every request it saw.
class LoopbackServer {
 public:
  struct Request {
    std::string path;
    std::map<std::string, std::string> headers;  // names in lower case
  };

  // On `port`, or on a free one for 0.
  explicit LoopbackServer(std::uint16_t port = 0);
  ~LoopbackServer();

  void serve(const std::string& path, const std::string& content_type, const std::string& body);
  // Answers `path` with "204 No Content".
  void serve_no_content(const std::string& path);
  // Requests for `path` get no answer until release_held(): a page that is
  // slow to come.
  void hold(const std::string& path);
  void release_held();
  std::string url(const std::string& path) const;
  std::string origin() const;
  std::vector<Request> requests() const;

  // A loopback port with nobody listening on it.
  static std::uint16_t closed_port();

 private:
  struct Page {
    std::string status;
    std::string content_type;
    std::string body;
    bool held = false;
  };
  void accept_loop();
  void answer(int connection);

  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::map<std::string, Page> pages_;
  std::vector<Request> requests_;
  std::vector<std::thread> connections_;
  std::thread thread_;
};

// The one server of the test process.
LoopbackServer& server();

}  // namespace gtk_test
