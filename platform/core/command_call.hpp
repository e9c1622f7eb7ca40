#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/json.hpp"

namespace platform {

// Settles one pending page call, exactly once; later settles are dropped.
class Responder {
 public:
  using Settle = std::function<void(bool resolved, const Json& value)>;
  explicit Responder(Settle settle) : settle_(std::move(settle)) {}

  void resolve(const Json& value) { settle(true, value); }
  void reject(const Json& error) { settle(false, error); }

 private:
  void settle(bool resolved, const Json& value) {
    if (!settled_.exchange(true)) settle_(resolved, value);
  }
  Settle settle_;
  std::atomic<bool> settled_{false};
};

// A command call from a page. Everything but the name and the arguments comes
// from the channel, never from the page's payload.
struct CommandCall {
  std::string name;
  Json args;
  std::string window_label;
  std::string page_url;
  std::shared_ptr<Responder> responder;
  // The page is one of the framework's embedded pages.
  bool local_page = false;
  // The scope values of the grants that let the call through, for commands
  // that act only on what their scope names. The access check fills them in.
  std::vector<Json> scope_allowed{};
  std::vector<Json> scope_denied{};
};

}  // namespace platform
