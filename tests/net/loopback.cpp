/*
 * Builds loopback sockets and a small threaded HTTP/1.1 server for network tests. `Fd` owns each
 * descriptor, and every socket helper hands its result back inside one. `bound_socket` and
 * `port_of` are the base for `Listener`, `SilentListener` and `closed_port`. `HttpServer` starts
 * an acceptor thread in its constructor, and that thread starts one serving thread per connection.
 * All threads share the recorded request heads, the connection count and the stop flag under one
 * mutex. The destructor sets the flag and joins every thread.
 */
#include "loopback.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <utility>

namespace shell::net_testing {

// The self check matters: without it, assigning an `Fd` to itself would close the descriptor it
// keeps.
Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    // The descriptor held now is closed before the other one is taken, so it cannot leak.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

const char* loopback_text(int family) { return family == AF_INET6 ? "::1" : "127.0.0.1"; }

std::string loopback_target(int family, std::uint16_t port) {
  const std::string host = loopback_text(family);
  return (family == AF_INET6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

namespace {

// The storage starts zeroed, so fields not set here, such as the IPv6 flow info and scope id, are
// 0. `length` returns the size of the family's own struct, which `bind` and `connect` need.
sockaddr_storage loopback_address(int family, std::uint16_t port, socklen_t& length) {
  sockaddr_storage storage{};
  if (family == AF_INET6) {
    auto& v6 = reinterpret_cast<sockaddr_in6&>(storage);
    v6.sin6_family = AF_INET6;
    v6.sin6_addr = in6addr_loopback;
    v6.sin6_port = htons(port);
    length = sizeof v6;
  } else {
    auto& v4 = reinterpret_cast<sockaddr_in&>(storage);
    v4.sin_family = AF_INET;
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    v4.sin_port = htons(port);
    length = sizeof v4;
  }
  return storage;
}

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + " failed");
}

}  // namespace

Fd bound_socket(int family, std::uint16_t port) {
  // With `SOCK_CLOEXEC`, the socket does not leak into child processes the test may start.
  Fd socket(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  check(socket.get() >= 0, "socket");
  const int one = 1;
  ::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // An IPv6 socket is held to IPv6 only, so an IPv4 socket can still bind the same port number on
  // 127.0.0.1.
  if (family == AF_INET6) ::setsockopt(socket.get(), IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
  socklen_t length = 0;
  const auto address = loopback_address(family, port, length);
  check(::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), length) == 0, "bind");
  return socket;
}

// Reads back the port the kernel chose; after `bound_socket(family, 0)` this is the only way to
// learn it.
std::uint16_t port_of(const Fd& socket) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  check(::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) == 0,
        "getsockname");
  return address.ss_family == AF_INET6
             ? ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port)
             : ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

Listener::Listener(int family, int backlog, std::uint16_t wanted)
    : family(family), socket(bound_socket(family, wanted)) {
  // `bound_socket` throws if the bind fails, so `listen` only ever runs on a bound socket.
  check(::listen(socket.get(), backlog) == 0, "listen");
  port = port_of(socket);
}

Fd Listener::accept_waiting() const {
  pollfd ready{socket.get(), POLLIN, 0};
  // A timeout of 0 makes the poll return at once. Any result other than one ready descriptor gives
  // back an `Fd` holding -1.
  if (::poll(&ready, 1, 0) != 1) return Fd();
  return Fd(::accept4(socket.get(), nullptr, nullptr, SOCK_CLOEXEC));
}

// With a backlog of 0, the single `filler` connection takes the listener's only queue slot. It is
// never accepted, so it stays queued and later connection attempts get no answer.
SilentListener::SilentListener(int family, std::uint16_t port)
    : listener(family, 0, port), filler(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  socklen_t length = 0;
  const auto address = loopback_address(family, listener.port, length);
  check(::connect(filler.get(), reinterpret_cast<const sockaddr*>(&address), length) == 0,
        "connect to fill the accept queue");
}

// The socket is bound but never listening, and it closes when the temporary `Fd` is destroyed, so
// connecting to that port is refused.
std::uint16_t closed_port(int family) { return port_of(bound_socket(family)); }

HttpServer::HttpServer(Responder responder)
    : responder_(std::move(responder)), listener_(bound_socket(AF_INET)) {
  check(::listen(listener_.get(), 16) == 0, "listen");
  port_ = port_of(listener_);
  // The thread starts last, after `listener_` and `port_` are set, because `accept_loop` reads the
  // listener through `this`.
  acceptor_ = std::thread([this] { accept_loop(); });
}

HttpServer::~HttpServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    stop_.notify_all();
  }
  // The acceptor is joined before `threads_` is walked; until it stops, it may still push new
  // threads onto that vector.
  acceptor_.join();
  for (auto& thread : threads_) thread.join();
}

std::string HttpServer::url(const std::string& path) const {
  // This always uses the IPv4 address, because the listener is bound with `AF_INET`.
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> HttpServer::request_heads() const {
  std::lock_guard lock(mutex_);
  return heads_;
}

std::size_t HttpServer::connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

HttpServer::Reply HttpServer::status(int code, const std::string& extra_headers) {
  // "Content-Length: 2" matches the body "ok". Each extra header must end in "\r\n". For example,
  // `status(404)` gives "HTTP/1.1 404 Status\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok".
  return {"HTTP/1.1 " + std::to_string(code) + " Status\r\nContent-Length: 2\r\n" + extra_headers +
          "Connection: close\r\n\r\nok"};
}

bool HttpServer::stopping() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

void HttpServer::accept_loop() {
  while (!stopping()) {
    pollfd ready{listener_.get(), POLLIN, 0};
    // The 20 ms poll timeout lets the loop notice `stopping_` soon after the destructor sets it.
    if (::poll(&ready, 1, 20) != 1) continue;
    Fd connection(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (connection.get() < 0) continue;
    std::lock_guard lock(mutex_);
    ++connections_;
    // The connection is moved into the thread's lambda, so the serving thread alone owns it and
    // closes it.
    threads_.emplace_back([this, c = std::move(connection)]() mutable { serve(std::move(c)); });
  }
}

void HttpServer::serve(Fd connection) {
  std::string received;
  while (!stopping()) {
    // Bytes are read until a full head, ending in a blank line, is buffered. Any bytes after it
    // stay in `received` for the next request.
    const auto end = received.find("\r\n\r\n");
    if (end == std::string::npos) {
      pollfd ready{connection.get(), POLLIN, 0};
      if (::poll(&ready, 1, 20) != 1) continue;
      char buffer[4096];
      const auto n = ::read(connection.get(), buffer, sizeof buffer);
      if (n <= 0) return;
      received.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    const std::string head = received.substr(0, end + 4);
    received.erase(0, end + 4);
    const auto path_start = head.find(' ') + 1;
    // The path is the text between the first and second spaces. For "GET /a HTTP/1.1",
    // `path_start` is 4 and the next space is at 6, which gives "/a".
    const std::string path = head.substr(path_start, head.find(' ', path_start) - path_start);
    std::size_t index;
    {
      std::lock_guard lock(mutex_);
      // The index is taken and the head appended under one lock, so each request across all
      // connections gets a distinct index in arrival order.
      index = heads_.size();
      heads_.push_back(head);
    }
    const Reply reply = responder_(path, index);
    for (std::size_t sent = 0; sent < reply.bytes.size();) {
      const auto n = ::send(connection.get(), reply.bytes.data() + sent, reply.bytes.size() - sent,
                            MSG_NOSIGNAL);
      // `MSG_NOSIGNAL` stops a peer that has closed from raising SIGPIPE; any failed or empty send
      // ends the connection.
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
    if (reply.hold_open) {
      std::unique_lock lock(mutex_);
      // The thread sleeps until the destructor sets `stopping_`, which keeps the connection open
      // with nothing more sent.
      stop_.wait(lock, [&] { return stopping_; });
      return;
    }
    if (!reply.keep_alive) return;
  }
}

}  // namespace shell::net_testing
