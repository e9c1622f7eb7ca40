#pragma once

#include <sys/socket.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace shell::net_testing {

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

// A listener that accepts nothing by itself.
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
std::uint16_t closed_port(int family);

// A scripted HTTP/1.1 server on 127.0.0.1. Each request is answered with the
// responder's bytes.
class HttpServer {
 public:
  struct Reply {
    std::string bytes;
    // Keep the connection open afterwards, sending nothing more.
    bool hold_open = false;
    // Read another request on the same connection.
    bool keep_alive = false;
  };
  // The request's path and its index among all requests.
  using Responder = std::function<Reply(const std::string& path, std::size_t index)>;

  explicit HttpServer(Responder responder);
  ~HttpServer();

  std::uint16_t port() const { return port_; }
  std::string url(const std::string& path = "/") const;
  std::vector<std::string> request_heads() const;
  std::size_t connections() const;

  // A whole response with a short body and "Connection: close".
  static Reply status(int code, const std::string& extra_headers = "");

 private:
  void accept_loop();
  void serve(Fd connection);
  bool stopping() const;

  Responder responder_;
  Fd listener_;
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  std::vector<std::string> heads_;
  std::size_t connections_ = 0;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

}  // namespace shell::net_testing
