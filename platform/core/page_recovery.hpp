#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/runtime.hpp"

namespace platform {

// Why a web view's web process ended.
enum class WebProcessEnd { crashed, exceeded_memory_limit, terminated_by_api };

// "crashed", "exceeded memory limit", "terminated by API".
std::string_view describe(WebProcessEnd end);

// How a page whose web process ended comes back.
enum class PageRecovery {
  reload,      // at the address it showed, in a new web process
  error_page,  // an error page with that address, which a reload asks for again
};

// A page that keeps ending its web process is not reloaded in a loop: an
// end within this time of the one before shows the error page instead.
inline constexpr Duration REPEATED_END_SPAN = std::chrono::minutes(1);

// The recovery of one web view, fed the ends of its web process.
class PageRecoveryPolicy {
 public:
  PageRecovery ended(Instant now);

 private:
  std::optional<Instant> last_end_;
};

// A navigation the web view carries out itself, without its page's script.
struct NativeNavigation {
  enum class Kind { reload, reload_bypassing_cache, load };
  Kind kind = Kind::reload;
  std::string url;  // of a load

  static NativeNavigation reload() { return {Kind::reload, {}}; }
  static NativeNavigation reload_bypassing_cache() { return {Kind::reload_bypassing_cache, {}}; }
  static NativeNavigation load(std::string url) { return {Kind::load, std::move(url)}; }
};

}  // namespace platform
