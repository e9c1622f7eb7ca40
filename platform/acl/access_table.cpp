/*
 * Turns capabilities into the command-access table that check consults. For each capability,
 * resolve compiles its window and webview globs and its URL patterns. An Expander then flattens
 * its permission references, recursing through permission sets and detecting cycles, into a list
 * of grants. Each grant is then filed: command-less permissions add their scope values to their
 * component's global scope, and the rest add one Entry per page context under each allowed or
 * denied command. The first error ends resolution, with a message naming the capability.
 */
#include "platform/acl/access_table.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

namespace platform::acl {

namespace {

// A reference split into the manifest it points into and the identifier.
struct Reference {
  std::string key;
  std::string id;

  // The inverse of split_reference, used in messages: an app-manifest reference prints bare and
  // others print as key:id, e.g. {"fs", "read"} gives "fs:read".
  std::string text() const { return key == APP_MANIFEST_KEY ? id : key + ":" + id; }
  friend bool operator==(const Reference&, const Reference&) = default;
};

// A reference without a colon belongs to own_key, the manifest that holds the set naming it. Only
// the first colon splits, so "a:b:c" gives key "a" and id "b:c".
Reference split_reference(std::string_view text, std::string_view own_key) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return {std::string(own_key), std::string(text)};
  return {std::string(text.substr(0, colon)), std::string(text.substr(colon + 1))};
}

// One permission reached by expansion, with the key of its manifest. Both point into the Manifests
// passed to resolve, which outlive the grants since these are used only inside resolve.
struct Grant {
  std::string_view key;
  const Permission* permission;
};

class Expander {
 public:
  Expander(const Manifests& manifests, std::string_view capability)
      : manifests_(manifests), capability_(capability) {}

  // Appends the permissions the reference stands for, depth-first in list order.
  Result<void> expand(const Reference& ref, std::vector<Grant>& out) {
    const auto manifest = manifests_.find(ref.key);
    if (manifest == manifests_.end()) return unknown(ref);
    const std::string& key = manifest->first;
    const Manifest& m = manifest->second;

    const PermissionSet* set = nullptr;
    // DEFAULT_SET_ID names the manifest's default_set, which is kept apart from permission_sets; a
    // manifest without one makes the reference unknown. A permission is looked up before a set, so
    // it wins over a set with the same identifier.
    if (ref.id == DEFAULT_SET_ID) {
      if (!m.default_set) return unknown(ref);
      set = &*m.default_set;
    } else if (const auto p = m.permissions.find(ref.id); p != m.permissions.end()) {
      out.push_back({key, &p->second});
      return ok();
    } else if (const auto s = m.permission_sets.find(ref.id); s != m.permission_sets.end()) {
      set = &s->second;
    } else {
      return unknown(ref);
    }

    // path_ holds the chain of sets being expanded, so meeting one again is a cycle, reported as
    // e.g. "fs:a -> fs:b -> fs:a". A set reached twice through separate branches is not on the
    // path, so it is expanded again and its permissions appear twice in out.
    if (std::find(path_.begin(), path_.end(), ref) != path_.end()) {
      std::string cycle;
      for (const Reference& r : path_) cycle += r.text() + " -> ";
      return Error{"capability " + capability_ + ": permission sets form a cycle: " + cycle +
                   ref.text()};
    }
    path_.push_back(ref);
    for (const std::string& member : set->permissions) {
      // Members are split against the set's own manifest key, so a bare member of a component's
      // set refers to that component, not to the application.
      if (auto r = expand(split_reference(member, key), out); !r) return r;
    }
    path_.pop_back();
    return ok();
  }

 private:
  Error unknown(const Reference& ref) const {
    std::string message = "capability " + capability_ + ": unknown permission " + ref.text();
    // Names the innermost set being expanded, so an unknown member can be traced to the set that
    // lists it.
    if (!path_.empty()) message += " (in permission set " + path_.back().text() + ")";
    return Error{message};
  }

  const Manifests& manifests_;
  std::string capability_;
  std::vector<Reference> path_;
};

Result<std::vector<Glob>> compile_globs(const std::vector<std::string>& patterns,
                                        const std::string& capability) {
  std::vector<Glob> globs;
  for (const std::string& pattern : patterns) {
    auto glob = Glob::compile(pattern);
    if (!glob) return Error{"capability " + capability + ": " + glob.error().message};
    globs.push_back(std::move(*glob));
  }
  return globs;
}

// An empty or "/" path and an absent or empty query or fragment match
// anything, so that a pattern written as an origin covers the whole site.
Result<RemoteContext> compile_remote(const std::string& source, const std::string& capability) {
  auto fail = [&](const Error& e) {
    return Error{"capability " + capability + ": invalid URL pattern \"" + source +
                 "\": " + e.message};
  };
  auto init = url::parse_url_pattern_string(source);
  if (!init) return fail(init.error());
  if (!init->pathname || init->pathname->empty() || *init->pathname == "/") init->pathname = "*";
  if (!init->search || init->search->empty()) init->search = "*";
  if (!init->hash || init->hash->empty()) init->hash = "*";
  auto pattern = url::UrlPattern::create(*init);
  if (!pattern) return fail(pattern.error());
  return RemoteContext{source, std::move(*pattern)};
}

std::string command_key(std::string_view component, const std::string& command) {
  if (component == APP_MANIFEST_KEY) return command;
  std::string key(component);
  key += '.';
  key += command;
  return key;
}

}  // namespace

Result<CommandAccessTable> resolve(const Manifests& manifests,
                                   const std::vector<Capability>& capabilities) {
  CommandAccessTable table;
  // Set on every resolved table, so the application's own commands go through the same check as
  // the framework's.
  table.app_commands = true;
  // Scope keys start at 1 and keep counting across all capabilities, so each scoped grant gets its
  // own key in command_scopes.
  std::uint64_t next_scope = 1;

  for (const Capability& capability : capabilities) {
    auto windows = compile_globs(capability.windows, capability.identifier);
    if (!windows) return windows.error();
    auto webviews = compile_globs(capability.webviews, capability.identifier);
    if (!webviews) return webviews.error();

    std::vector<std::optional<RemoteContext>> contexts;
    // An empty optional stands for the embedded pages. Each context yields its own Entry per
    // command, so a local capability with two URL patterns adds three entries per command.
    if (capability.local) contexts.emplace_back();
    for (const std::string& source : capability.remote_urls) {
      auto remote = compile_remote(source, capability.identifier);
      if (!remote) return remote.error();
      contexts.emplace_back(std::move(*remote));
    }

    std::vector<Grant> grants;
    Expander expander(manifests, capability.identifier);
    for (const std::string& reference : capability.permissions) {
      if (auto r = expander.expand(split_reference(reference, APP_MANIFEST_KEY), grants); !r)
        return r.error();
    }

    for (const Grant& grant : grants) {
      const Permission& permission = *grant.permission;
      // A permission with no commands only contributes scope values, pooled per component key
      // across every capability. operator[] creates the component's entry even when the permission
      // has no scope.
      if (permission.commands_allowed.empty() && permission.commands_denied.empty()) {
        ScopeValues& global = table.global_scopes[std::string(grant.key)];
        if (permission.scope) {
          const PermissionScope& scope = *permission.scope;
          if (scope.allowed)
            global.allowed.insert(global.allowed.end(), scope.allowed->begin(),
                                  scope.allowed->end());
          if (scope.denied)
            global.denied.insert(global.denied.end(), scope.denied->begin(), scope.denied->end());
        }
        continue;
      }

      std::optional<std::uint64_t> scope;
      if (permission.scope) {
        // The allowed and denied entries of one grant share this key; absent allowed or denied
        // lists become empty ones.
        scope = next_scope++;
        table.command_scopes[*scope] = {permission.scope->allowed.value_or(std::vector<Json>{}),
                                        permission.scope->denied.value_or(std::vector<Json>{})};
      }
      auto add = [&](CommandEntries& into, const std::string& command) {
        // command_key prefixes the component, e.g. "fs" and read_file give "fs.read_file", while
        // commands of the app manifest stay bare. The capability's glob vectors are copied into
        // every entry.
        std::vector<Entry>& entries = into[command_key(grant.key, command)];
        for (const std::optional<RemoteContext>& context : contexts)
          entries.push_back(Entry{context, *windows, *webviews, scope});
      };
      for (const std::string& command : permission.commands_allowed) add(table.allowed, command);
      for (const std::string& command : permission.commands_denied) add(table.denied, command);
    }
  }
  return table;
}

}  // namespace platform::acl
