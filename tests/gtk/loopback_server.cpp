#include "loopback_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>

namespace gtk_test {
namespace {

int bound_socket(std::uint16_t* port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  const int reuse = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Port 0 lets the kernel choose a port; getsockname below writes the chosen port back through
  // port.
  address.sin_port = htons(*port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("bind failed");
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  *port = ntohs(address.sin_port);
  return fd;
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

LoopbackServer::LoopbackServer(std::uint16_t port) : port_(port) {
  listener_ = bound_socket(&port_);
  ::listen(listener_, 64);
  // The thread is started last, after the listener exists, because the loop polls the listener at
  // once.
  thread_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() {
  {
    std::lock_guard lock(mutex_);
    // The flag is set under the mutex, so an answer thread between checking its wait predicate and
    // sleeping cannot miss the notify.
    stopping_ = true;
  }
  released_.notify_all();
  // The accept thread is joined first. Once it has stopped, connections_ gets no more threads and
  // can be joined without the lock.
  thread_.join();
  for (auto& connection : connections_) connection.join();
  ::close(listener_);
}

void LoopbackServer::serve(const std::string& path, const std::string& content_type,
                           const std::string& body) {
  std::lock_guard lock(mutex_);
  pages_[path] = {"200 OK", content_type, body};
}

void LoopbackServer::serve_no_content(const std::string& path) {
  std::lock_guard lock(mutex_);
  pages_[path] = {"204 No Content", "text/plain", ""};
}

void LoopbackServer::hold(const std::string& path) {
  std::lock_guard lock(mutex_);
  // Holding a path that is not served creates a page with an empty status, which answer turns into
  // a 404 once released.
  pages_[path].held = true;
}

void LoopbackServer::release_held() {
  {
    std::lock_guard lock(mutex_);
    for (auto& [path, page] : pages_) page.held = false;
  }
  released_.notify_all();
}

std::string LoopbackServer::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string LoopbackServer::url(const std::string& path) const { return origin() + path; }

std::vector<LoopbackServer::Request> LoopbackServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::uint16_t LoopbackServer::closed_port() {
  std::uint16_t port = 0;
  ::close(bound_socket(&port));
  return port;
}

void LoopbackServer::accept_loop() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    // The 100 ms timeout lets the loop see stopping_ soon after the destructor sets it.
    if (::poll(&waiting, 1, 100) <= 0) continue;
    int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    // A held answer must not stall the others.
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, connection] {
      answer(connection);
      ::close(connection);
    });
  }
}

void LoopbackServer::answer(int connection) {
  std::string head;
  char buffer[4096];
  // Reads until the blank line that ends the head, giving up at 64 KiB. Five seconds of silence or
  // a closed peer drops the connection without an answer.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    pollfd readable{connection, POLLIN, 0};
    if (::poll(&readable, 1, 5000) <= 0) return;
    ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    head.append(buffer, static_cast<std::size_t>(n));
  }
  std::istringstream lines(head);
  std::string method, target, line;
  lines >> method >> target;
  // Drops the rest of the request line, such as " HTTP/1.1".
  std::getline(lines, line);
  Request request{target, {}};
  // A bare "\r" is the empty line that ends the headers.
  while (std::getline(lines, line) && line != "\r") {
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    auto value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ')) value.erase(0, 1);
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
    request.headers[lower(line.substr(0, colon))] = value;
  }
  std::string status = "404 Not Found", type = "text/plain", body = "not found";
  {
    std::unique_lock lock(mutex_);
    // The request is logged before any hold, so requests() already shows a held request while it
    // waits.
    requests_.push_back(request);
    // The query is ignored for the lookup: "/a.html?x=1" looks up "/a.html", while the log keeps
    // the full target.
    const auto path = target.substr(0, target.find('?'));
    released_.wait(lock, [&] {
      auto it = pages_.find(path);
      return stopping_ || it == pages_.end() || !it->second.held;
    });
    // A server that is shutting down answers nothing.
    if (stopping_) return;
    if (auto it = pages_.find(path); it != pages_.end() && !it->second.status.empty()) {
      status = it->second.status;
      type = it->second.content_type;
      body = it->second.body;
    }
  }
  std::string response = "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
                         "\r\nContent-Length: " + std::to_string(body.size()) +
                         "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
  std::size_t sent = 0;
  while (sent < response.size()) {
    // MSG_NOSIGNAL makes a peer that has already closed give an error return instead of a SIGPIPE.
    ssize_t n = ::send(connection, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

LoopbackServer& server() {
  // Created on the first call, on a free port, and kept until the process ends.
  static LoopbackServer instance;
  return instance;
}

}  // namespace gtk_test
