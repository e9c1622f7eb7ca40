#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <string>

#include "platform/core/window.hpp"

namespace platform::gtk {

// A window's navigation handler on its web view. WebKit asks about the
// navigations of every frame alike and tells only of a response whether it
// is the top frame's document: the navigations are noted as they start, and
// the handler is asked when the top frame's document answers, before it is
// shown. Main thread.
class NavigationPolicy {
 public:
  using Handler = std::function<NavigationResponse(const Navigation&)>;

  explicit NavigationPolicy(Handler handler) : handler_(std::move(handler)) {}

  // The window is about to load `uri` itself.
  void expect_own_load(std::string uri) { own_load_ = std::move(uri); }
  // The top frame now shows the document at `uri`.
  void committed(std::string uri) { shown_ = std::move(uri); }

  // A decide-policy emission; true when it decided.
  bool decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);

 private:
  void note(WebKitNavigationAction* action);
  Navigation started(const std::string& url) const;

  Handler handler_;
  std::string own_load_;
  std::string shown_;
  // The latest navigations of all frames, newest first.
  std::deque<Navigation> recent_;
};

}  // namespace platform::gtk
