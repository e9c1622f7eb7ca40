/*
 * Checks whether a "host:port" target accepts a TCP connection before one deadline that covers
 * both name resolution and connecting. resolve splits the target at its last colon and turns an
 * IPv4 or bracketed IPv6 literal straight into an address; any other host goes to the process-wide
 * ResolverPool, which gets the same deadline. tcp_connects_within then tries the addresses one at
 * a time with connect_before, a non-blocking connect that is polled until the socket becomes
 * writable. The Socket wrapper closes each descriptor when its attempt returns, and probe_tcp adds
 * the fixed PROBE_TIMEOUT and a log line.
 */
#include "network/tcp_probe.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

#include "lib/log.hpp"
#include "network/resolver_pool.hpp"

namespace shell {
namespace {

using platform::Clock;
using platform::Instant;

// Owns one descriptor and closes it when destroyed, so every return path of connect_before closes
// the socket. A negative fd from a failed socket() is never closed, and because the class cannot
// be copied, no descriptor is closed twice.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Accepts only decimal digits that fill the whole text and fit in 16 bits. "80" gives 80; "",
// "80x" and "70000" (out of range) give none.
std::optional<std::uint16_t> parse_port(std::string_view text) {
  std::uint16_t port = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return port;
}

// "1.2.3.4:80" or "[::1]:80": the one address it names.
std::optional<SocketAddress> literal_address(std::string_view host, std::uint16_t port) {
  SocketAddress address;
  const std::string text(host);
  // Brackets mark IPv6, and the size check means "[]" alone is not taken; the text between the
  // brackets goes to inet_pton. Any other host is tried as dotted IPv4, and a host name fails that
  // test, which sends resolve on to the resolver pool.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    auto& v6 = reinterpret_cast<sockaddr_in6&>(address.storage);
    if (::inet_pton(AF_INET6, text.substr(1, text.size() - 2).c_str(), &v6.sin6_addr) != 1)
      return std::nullopt;
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(port);
    address.length = sizeof v6;
    return address;
  }
  auto& v4 = reinterpret_cast<sockaddr_in&>(address.storage);
  if (::inet_pton(AF_INET, text.c_str(), &v4.sin_addr) != 1) return std::nullopt;
  v4.sin_family = AF_INET;
  v4.sin_port = htons(port);
  address.length = sizeof v4;
  return address;
}

std::optional<std::vector<SocketAddress>> resolve(const std::string& target, Instant deadline) {
  // Taking the last colon lets the host part keep its own colons: "[::1]:80" splits into "[::1]"
  // and "80". A target with no colon or a bad port is none, so the probe reports offline without
  // waiting.
  const auto colon = target.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  const std::string host = target.substr(0, colon);
  const auto port = parse_port(std::string_view(target).substr(colon + 1));
  if (!port) return std::nullopt;
  // A literal never waits on the resolver. From lookup, none means the deadline passed first, and
  // an empty vector means the name did not resolve.
  if (auto literal = literal_address(host, *port)) return std::vector{*literal};
  return ResolverPool::system().lookup(host, *port, deadline);
}

bool connect_before(const SocketAddress& address, Instant deadline) {
  Socket socket(::socket(address.family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (socket.fd() < 0) return false;
  // A zero return means the socket connected at once. EINPROGRESS is the usual result of a
  // non-blocking connect. After EINTR the connection goes on in the background, so both cases wait
  // for writability.
  if (::connect(socket.fd(), address.get(), address.length) == 0) return true;
  if (errno != EINPROGRESS && errno != EINTR) return false;
  for (;;) {
    const auto left = deadline - Clock::now();
    if (left <= platform::Duration::zero()) return false;
    pollfd writable{socket.fd(), POLLOUT, 0};
    // The wait is rounded up, so 0.3 ms left becomes a 1 ms wait rather than 0. A 0 ms poll would
    // return at once and spin the loop until the deadline.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    const int ready = ::poll(&writable, 1, static_cast<int>(wait));
    if (ready < 0 && errno != EINTR) return false;
    // A timeout (0) or an interrupted poll goes round again. The remaining time is then worked out
    // anew, so the loop ends once the deadline has passed.
    if (ready <= 0) continue;
    int error = 0;
    socklen_t length = sizeof error;
    // Once the socket is writable, SO_ERROR holds the outcome of the connect: 0 means it
    // connected, and any other value means this address failed.
    if (::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) return false;
    return error == 0;
  }
}

}  // namespace

bool tcp_connects_within(const std::string& target, platform::Duration timeout) {
  const Instant deadline = Clock::now() + timeout;
  const auto addresses = resolve(target, deadline);
  if (!addresses) return false;
  // One after another, never two at once: a later address gets only the time
  // that the earlier ones left.
  for (const auto& address : *addresses) {
    // No new attempt starts at or after the deadline, even when addresses remain.
    if (Clock::now() >= deadline) return false;
    if (connect_before(address, deadline)) return true;
  }
  return false;
}

bool probe_tcp(const std::string& target) {
  const bool online = tcp_connects_within(target, PROBE_TIMEOUT);
  print_and_log("[vq-desktop] Network probe to " + target + ": " + (online ? "ONLINE" : "OFFLINE"));
  return online;
}

}  // namespace shell
