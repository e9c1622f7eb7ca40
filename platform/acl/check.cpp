/*
 * Decides whether one call may run, against a resolved CommandAccessTable. A command listed in
 * denied is refused outright. Otherwise the command's allowed entries are filtered, first by
 * webview or window label and then by page context. The entries that pass are returned so the
 * caller can read their scopes.
 */
#include "platform/acl/check.hpp"

#include <algorithm>
#include <optional>

#include "platform/url/url.hpp"

namespace platform::acl {

namespace {

Error not_allowed(std::string_view command) {
  return Error{"command " + std::string(command) + " not allowed"};
}

bool any_matches(const std::vector<Glob>& globs, std::string_view label) {
  return std::any_of(globs.begin(), globs.end(),
                     [&](const Glob& glob) { return glob.matches(label); });
}

}  // namespace

Result<std::vector<const Entry*>> check(const CommandAccessTable& table, std::string_view command,
                                        std::string_view window_label,
                                        std::string_view webview_label, const CallOrigin& origin) {
  // Deny is decided on the name alone: a deny entry blocks the command from every window and page,
  // whatever windows or contexts that entry lists.
  if (table.denied.contains(command)) return not_allowed(command);
  const auto allowed = table.allowed.find(command);
  if (allowed == table.allowed.end()) return not_allowed(command);

  // Parsed on the first remote entry, at most once; a page URL that does not
  // parse matches no remote entry.
  std::optional<Result<url::Url>> page_url;
  auto context_matches = [&](const Entry& entry) {
    if (entry.local()) return origin.local;
    if (origin.local) return false;
    if (!page_url) page_url.emplace(url::Url::parse(origin.url));
    return page_url->ok() && entry.remote->pattern.test(page_url->value());
  };

  std::vector<const Entry*> applicable;
  for (const Entry& entry : allowed->second) {
    // Labels first: cheaper than a URL pattern.
    if (!any_matches(entry.webviews, webview_label) && !any_matches(entry.windows, window_label))
      continue;
    if (context_matches(entry)) applicable.push_back(&entry);
  }
  if (applicable.empty()) return not_allowed(command);
  return applicable;
}

}  // namespace platform::acl
