#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/acl/capability.hpp"
#include "platform/acl/glob.hpp"
#include "platform/acl/manifest.hpp"
#include "platform/base/json.hpp"
#include "platform/base/result.hpp"
#include "platform/url/url_pattern.hpp"

namespace platform::acl {

struct ScopeValues {
  std::vector<Json> allowed;
  std::vector<Json> denied;
};

// A network page context: the text of the pattern and the pattern compiled
// (copies share the compiled state).
struct RemoteContext {
  std::string source;
  url::UrlPattern pattern;
};

// One granted permission, for one of its commands, in one context of the
// capability that granted it.
struct Entry {
  // Absent: the framework's embedded pages.
  std::optional<RemoteContext> remote;
  std::vector<Glob> windows;
  std::vector<Glob> webviews;
  // Key into CommandAccessTable::command_scopes.
  std::optional<std::uint64_t> scope;

  bool local() const { return !remote.has_value(); }
};

using CommandEntries = std::map<std::string, std::vector<Entry>, std::less<>>;

struct CommandAccessTable {
  // Command name -> entries. A framework command is "<component>.<command>",
  // an application command its bare name.
  CommandEntries allowed;
  CommandEntries denied;
  std::map<std::uint64_t, ScopeValues> command_scopes;
  // Component key -> scope values of its granted command-less permissions.
  std::map<std::string, ScopeValues, std::less<>> global_scopes;
  // The application's own commands are checked like the framework's.
  bool app_commands = false;
};

// Expands every capability's permission references against the manifests and
// compiles its window globs and URL patterns. Fails on an unknown reference,
// a cycle of permission sets, or a glob or pattern that does not compile.
Result<CommandAccessTable> resolve(const Manifests& manifests,
                                   const std::vector<Capability>& capabilities);

}  // namespace platform::acl
