#pragma once

#include <sys/socket.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Real peers on loopback for the tests that talk to the network: sockets in
// the states a connection can meet, and a small HTTP/1.1 server.
namespace test_common {

// A file descriptor, closed with its owner.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  ~Fd();
  int get() const { return fd_; }

 private:
  int fd_;
};

// "127.0.0.1" or "::1".
const char* loopback_text(int family);
// "127.0.0.1:80" or "[::1]:80".
std::string loopback_target(int family, std::uint16_t port);

// A TCP socket bound to the loopback address of `family`, port 0 for any.
Fd bound_socket(int family, std::uint16_t port = 0);
std::uint16_t port_of(const Fd& socket);

// A listener that accepts nothing by itself: a connection to it completes,
// and no answer ever comes.
struct Listener {
  Listener(int family, int backlog, std::uint16_t port = 0);
  // Takes a waiting connection, if one is there; an invalid Fd otherwise.
  Fd accept_waiting() const;

  int family;
  Fd socket;
  std::uint16_t port;
};

// A listener whose accept queue is full: further SYNs on loopback are dropped,
// so a connection to it never completes.
struct SilentListener {
  explicit SilentListener(int family, std::uint16_t port = 0);
  Listener listener;
  Fd filler;
};

// A port of `family` on loopback where nothing listens.
std::uint16_t closed_port(int family = AF_INET);

// An HTTP/1.1 server on 127.0.0.1, each connection on a thread of its own,
// keeping every request it saw. A request for a page given to serve() gets
// that page; any other is answered by the responder, by default with
// "404 Not Found".
class HttpServer {
 public:
  struct Request {
    std::string head;                            // the request line and headers as they came
    std::string target;                          // path and query
    std::map<std::string, std::string> headers;  // names in lower case
  };
  struct Reply {
    std::string bytes;
    // Keep the connection open afterwards, sending nothing more.
    bool hold_open = false;
    // Read another request on the same connection.
    bool keep_alive = false;
  };
  // The request's target and its index among all requests.
  using Responder = std::function<Reply(const std::string& target, std::size_t index)>;

  // On `port`, or on a free one for 0.
  explicit HttpServer(Responder responder = {}, std::uint16_t port = 0);
  ~HttpServer();

  // Pages by path, the query left out; each answer closes its connection.
  void serve(const std::string& path, const std::string& content_type, const std::string& body);
  // Answers `path` with "204 No Content".
  void serve_no_content(const std::string& path);
  // Requests for `path` get no answer until release_held(): a page that is
  // slow to come.
  void hold(const std::string& path);
  void release_held();

  std::uint16_t port() const { return port_; }
  std::string origin() const;
  std::string url(const std::string& path = "/") const;
  std::vector<Request> requests() const;
  std::size_t connections() const;

  // A whole response with a short body and "Connection: close".
  static Reply status(int code, const std::string& extra_headers = "");

 private:
  struct Page {
    std::string status;
    std::string content_type;
    std::string body;
    bool held = false;
  };
  void accept_loop();
  void serve_connection(Fd connection);
  Reply reply_to(const Request& request, std::size_t index);
  bool stopping() const;

  Responder responder_;
  Fd listener_;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  // Signalled on release_held() and on stopping.
  std::condition_variable changed_;
  bool stopping_ = false;
  std::map<std::string, Page> pages_;
  std::vector<Request> requests_;
  std::size_t connections_ = 0;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace test_common
