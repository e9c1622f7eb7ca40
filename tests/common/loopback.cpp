/*
 * Implements loopback test peers on POSIX sockets: an owning descriptor, helpers that bind to the
 * family's loopback address and read back the port, listeners that leave connections unanswered,
 * and a threaded HTTP/1.1 server. The server's acceptor thread polls every 20 ms so that it
 * notices stopping, and hands each accepted connection to a thread of its own. All threads share
 * the page table, request log, connection count and stop flag under one mutex. One condition
 * variable wakes held replies and held-open connections. The destructor sets the flag, wakes the
 * waiters, then joins the acceptor before the connection threads, so threads_ no longer grows
 * while it is joined.
 */
#include "tests/common/loopback.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>
#include <utility>

namespace test_common {

// The descriptor this Fd owns is closed before it takes the other's. Self-assignment changes
// nothing.
Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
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

// Sets `length` to the size of the family's own address struct, so bind and connect read only that
// much of the storage. Any family other than AF_INET6 is treated as IPv4.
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

// Throws "<what> failed", so a test stops at the setup step that went wrong.
void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + " failed");
}

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Only spaces are trimmed at the front; spaces and a CR are trimmed at the back, which drops the
// CR that getline leaves on each header line.
std::string trimmed(std::string text) {
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

// Reads the first two words of the request line as method and target, then headers up to the blank
// "\r" line or the end. Lines without a colon are skipped, and a repeated header name keeps its
// last value. Example: "Host: a\r" becomes headers["host"] = "a".
HttpServer::Request parse_head(std::string head) {
  std::istringstream lines(head);
  std::string method, target, line;
  lines >> method >> target;
  std::getline(lines, line);
  // The stream holds its own copy of the text, so `head` can be moved here while headers are still
  // read.
  HttpServer::Request request{std::move(head), std::move(target), {}};
  while (std::getline(lines, line) && line != "\r") {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    request.headers[lower(line.substr(0, colon))] = trimmed(line.substr(colon + 1));
  }
  return request;
}

// Loops over partial sends until every byte is out. MSG_NOSIGNAL turns a send to a closed peer
// into an error return instead of SIGPIPE.
bool send_all(int connection, const std::string& bytes) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    const auto n = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// SO_REUSEADDR lets a fixed port be bound again soon after an earlier socket on it closed.
// IPV6_V6ONLY keeps an IPv6 socket to IPv6 only. Both setsockopt results are ignored. Port 0 lets
// the kernel choose.
Fd bound_socket(int family, std::uint16_t port) {
  Fd socket(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  check(socket.get() >= 0, "socket");
  const int one = 1;
  ::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (family == AF_INET6) ::setsockopt(socket.get(), IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
  socklen_t length = 0;
  const auto address = loopback_address(family, port, length);
  check(::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), length) == 0, "bind");
  return socket;
}

std::uint16_t port_of(const Fd& socket) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  check(::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) == 0,
        "getsockname");
  // The port field is read from the struct that matches the family getsockname reported.
  return address.ss_family == AF_INET6
             ? ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port)
             : ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

Listener::Listener(int family, int backlog, std::uint16_t wanted)
    : family(family), socket(bound_socket(family, wanted)) {
  check(::listen(socket.get(), backlog) == 0, "listen");
  // The port is read back after binding, so a wanted port of 0 yields the one the kernel chose.
  port = port_of(socket);
}

Fd Listener::accept_waiting() const {
  pollfd ready{socket.get(), POLLIN, 0};
  // A zero timeout: returns at once when no connection waits.
  if (::poll(&ready, 1, 0) != 1) return Fd();
  return Fd(::accept4(socket.get(), nullptr, nullptr, SOCK_CLOEXEC));
}

// With a backlog of 0, the filler's completed connection is never accepted. It keeps the queue
// occupied for as long as this object lives.
SilentListener::SilentListener(int family, std::uint16_t port)
    : listener(family, 0, port), filler(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  socklen_t length = 0;
  const auto address = loopback_address(family, listener.port, length);
  check(::connect(filler.get(), reinterpret_cast<const sockaddr*>(&address), length) == 0,
        "connect to fill the accept queue");
}

// The temporary socket closes at the end of this statement, leaving the port it was given with
// nothing bound.
std::uint16_t closed_port(int family) { return port_of(bound_socket(family)); }

HttpServer::HttpServer(Responder responder, std::uint16_t port)
    : responder_(std::move(responder)), listener_(bound_socket(AF_INET, port)) {
  check(::listen(listener_.get(), 64) == 0, "listen");
  port_ = port_of(listener_);
  // The acceptor starts last, once the listener is listening and port_ is set.
  acceptor_ = std::thread([this] { accept_loop(); });
}

HttpServer::~HttpServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  acceptor_.join();
  for (auto& thread : threads_) thread.join();
}

void HttpServer::serve(const std::string& path, const std::string& content_type,
                       const std::string& body) {
  std::lock_guard lock(mutex_);
  // Replacing the entry also resets `held` to false.
  pages_[path] = {"200 OK", content_type, body};
}

void HttpServer::serve_no_content(const std::string& path) {
  std::lock_guard lock(mutex_);
  pages_[path] = {"204 No Content", "text/plain", ""};
}

// Holding a path that was never served creates a page with an empty status. Once released, its
// requests fall through to the responder.
void HttpServer::hold(const std::string& path) {
  std::lock_guard lock(mutex_);
  pages_[path].held = true;
}

void HttpServer::release_held() {
  {
    std::lock_guard lock(mutex_);
    for (auto& [path, page] : pages_) page.held = false;
  }
  changed_.notify_all();
}

std::string HttpServer::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string HttpServer::url(const std::string& path) const { return origin() + path; }

std::vector<HttpServer::Request> HttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t HttpServer::connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

// The reason phrase is always "Status" and the body is "ok". Each extra header must end in CRLF,
// e.g. status(302, "Location: /x\r\n").
HttpServer::Reply HttpServer::status(int code, const std::string& extra_headers) {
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
    // The 20 ms timeout lets the loop re-check stopping. A failed accept is skipped.
    if (::poll(&ready, 1, 20) != 1) continue;
    Fd connection(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (connection.get() < 0) continue;
    // A held answer must not stall the others.
    std::lock_guard lock(mutex_);
    ++connections_;
    threads_.emplace_back(
        [this, c = std::move(connection)]() mutable { serve_connection(std::move(c)); });
  }
}

// Reads until a blank line ends the head; no request body is read. Bytes after the head stay in
// `received` for the next request on a kept-alive connection.
void HttpServer::serve_connection(Fd connection) {
  std::string received;
  while (!stopping()) {
    const auto end = received.find("\r\n\r\n");
    if (end == std::string::npos) {
      pollfd ready{connection.get(), POLLIN, 0};
      if (::poll(&ready, 1, 20) != 1) continue;
      char buffer[4096];
      const auto n = ::read(connection.get(), buffer, sizeof buffer);
      // On end of stream or an error the thread ends, and the Fd closes the connection.
      if (n <= 0) return;
      received.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    Request request = parse_head(received.substr(0, end + 4));
    received.erase(0, end + 4);
    std::size_t index;
    {
      std::lock_guard lock(mutex_);
      // The index is taken under the lock, so it gives one order across all connections; it is
      // passed to the responder.
      index = requests_.size();
      requests_.push_back(request);
    }
    const Reply reply = reply_to(request, index);
    if (stopping() || !send_all(connection.get(), reply.bytes)) return;
    // A held-open connection waits until the destructor sets stopping_, then closes.
    if (reply.hold_open) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_; });
      return;
    }
    if (!reply.keep_alive) return;
  }
}

// The query is stripped before lookup: "/a?x=1" looks up "/a". While that page is held, the reply
// waits until release or stop.
HttpServer::Reply HttpServer::reply_to(const Request& request, std::size_t index) {
  {
    std::unique_lock lock(mutex_);
    const auto path = request.target.substr(0, request.target.find('?'));
    changed_.wait(lock, [&] {
      const auto it = pages_.find(path);
      return stopping_ || it == pages_.end() || !it->second.held;
    });
    // On stop, an empty reply is returned; the caller checks stopping() before sending it.
    if (stopping_) return {};
    if (const auto it = pages_.find(path); it != pages_.end() && !it->second.status.empty()) {
      const Page& page = it->second;
      return {"HTTP/1.1 " + page.status + "\r\nContent-Type: " + page.content_type +
              "\r\nContent-Length: " + std::to_string(page.body.size()) +
              "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + page.body};
    }
  }
  // The responder runs after the lock is released, so it may call requests() or serve() without
  // blocking on mutex_.
  if (responder_) return responder_(request.target, index);
  return {
      "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n"
      "Cache-Control: no-store\r\nConnection: close\r\n\r\nnot found"};
}

}  // namespace test_common
