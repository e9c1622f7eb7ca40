#include "platform/gtk/navigation_policy.hpp"

#include <algorithm>

namespace platform::gtk {
namespace {

// Enough for the frames of one page starting loads at once.
constexpr std::size_t MAX_NOTED = 32;

Navigation::Cause cause_of(WebKitNavigationType type) {
  switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
      return Navigation::Cause::link;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
      return Navigation::Cause::form;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
      return Navigation::Cause::back_forward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
      return Navigation::Cause::reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
      return Navigation::Cause::form_resubmitted;
    default:
      return Navigation::Cause::other;
  }
}

std::string uri_of(WebKitURIRequest* request) {
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  return uri ? uri : "";
}

}  // namespace

void NavigationPolicy::note(WebKitNavigationAction* action) {
  Navigation navigation;
  navigation.url = uri_of(webkit_navigation_action_get_request(action));
  navigation.cause = cause_of(webkit_navigation_action_get_navigation_type(action));
  navigation.user_gesture = webkit_navigation_action_is_user_gesture(action);
  navigation.redirect = webkit_navigation_action_is_redirect(action);
  // WebKit hands back the text it was given, normalised the same way.
  if (!own_load_.empty() && navigation.url == own_load_) {
    navigation.own_load = true;
    own_load_.clear();
  }
  recent_.push_front(std::move(navigation));
  if (recent_.size() > MAX_NOTED) recent_.pop_back();
}

Navigation NavigationPolicy::started(const std::string& url) const {
  auto found = std::find_if(recent_.begin(), recent_.end(),
                            [&](const Navigation& noted) { return noted.url == url; });
  if (found != recent_.end()) return *found;
  // Not seen starting: taken as a page's own, the strictest reading.
  Navigation unknown;
  unknown.url = url;
  return unknown;
}

bool NavigationPolicy::decide(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    note(webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
    return false;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return false;
  auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return false;
  Navigation navigation = started(uri_of(webkit_response_policy_decision_get_request(response)));
  // The web view's own address already follows a redirect: the document
  // last committed is the one still shown.
  navigation.from_url = shown_;
  if (handler_(navigation) == NavigationResponse::allow) return false;
  webkit_policy_decision_ignore(decision);
  return true;
}

}  // namespace platform::gtk
