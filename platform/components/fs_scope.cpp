/*
 * Builds the set of paths that a file-access call may reach and checks requested paths against it.
 * of collects allowed and denied patterns, first from the component's global scope and then from
 * the call's own grants. add expands a leading directory variable, resolves the pattern's literal
 * head through the file system, and compiles one glob per component. permit resolves the requested
 * path the same way, refuses it if any denied pattern matches, and returns it only when some
 * allowed pattern matches. matches walks the pattern and the path component by component.
 */
#include "platform/components/fs_scope.hpp"

#include <cctype>
#include <functional>
#include <optional>

#include "platform/components/directories.hpp"
#include "platform/core/app.hpp"
#include "platform/core/context.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr char FS_COMPONENT[] = "fs";

Error forbidden(std::string_view path) { return Error{"forbidden path: " + std::string(path)}; }

// "$APPDATA/x" with the application's data folder for "$APPDATA".
std::optional<fs::path> expand(const App& app, const std::string& text) {
  if (text.empty() || text[0] != '$') return fs::path(text);
  const auto slash = text.find('/');
  // The variable runs from after '$' to the first slash: "$HOME/docs" gives "HOME", and "docs" is
  // joined onto that folder. Text that does not start with '$' is used as it stands.
  const std::string variable = text.substr(1, slash == std::string::npos ? slash : slash - 1);
  for (std::string_view kind : directory_kinds()) {
    std::string name;
    // Each known kind is compared by its upper-case spelling. No match, or a folder that cannot be
    // found, yields nothing.
    for (char c : kind) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name != variable) continue;
    auto dir = known_directory(app, kind);
    if (!dir) return std::nullopt;
    return slash == std::string::npos ? *dir : *dir / text.substr(slash + 1);
  }
  return std::nullopt;
}

std::vector<std::string> components_of(const fs::path& path) {
  std::vector<std::string> out;
  // relative_path drops the root: "/a/b" gives ["a", "b"].
  for (const auto& part : path.relative_path()) out.push_back(part.string());
  return out;
}

bool is_wildcard(const std::string& component) {
  return component.find_first_of("*?[") != std::string::npos;
}

}  // namespace

FsScope FsScope::of(const App& app, const CommandCall& call) {
  FsScope scope;
  const auto& globals = app.context().access.global_scopes;
  if (auto it = globals.find(FS_COMPONENT); it != globals.end()) {
    for (const Json& value : it->second.allowed) scope.add(app, value, scope.allowed_);
    for (const Json& value : it->second.denied) scope.add(app, value, scope.denied_);
  }
  for (const Json& value : call.scope_allowed) scope.add(app, value, scope.allowed_);
  for (const Json& value : call.scope_denied) scope.add(app, value, scope.denied_);
  return scope;
}

void FsScope::add(const App& app, const Json& value, std::vector<Pattern>& into) {
  const Json* text = value.is_object() && value.contains("path") ? &value["path"] : &value;
  if (!text->is_string()) return;
  auto expanded = expand(app, text->get<std::string>());
  // A value that names nothing on this desktop reaches nothing.
  if (!expanded || !expanded->is_absolute()) return;
  // The literal part resolved as requests are, so that a folder reached
  // through a link still matches.
  fs::path literal("/");
  std::vector<std::string> rest;
  for (const auto& component : components_of(expanded->lexically_normal())) {
    if (rest.empty() && !is_wildcard(component))
      literal /= component;
    else
      rest.push_back(component);
  }
  std::error_code error;
  // A head that cannot be resolved drops the whole value, as does any component below that does
  // not compile.
  fs::path resolved = fs::weakly_canonical(literal, error);
  if (error) return;
  Pattern pattern;
  pattern.components = components_of(resolved);
  pattern.components.insert(pattern.components.end(), rest.begin(), rest.end());
  for (const auto& component : pattern.components) {
    // "**" gets the glob for "*" only so that there is still one glob per component.
    auto glob = acl::Glob::compile(component == "**" ? "*" : component);
    if (!glob) return;
    pattern.globs.push_back(std::move(*glob));
  }
  into.push_back(std::move(pattern));
}

bool FsScope::matches(const Pattern& pattern, const std::vector<std::string>& path) {
  // Pattern position by path position; "**" takes any run of names.
  std::function<bool(std::size_t, std::size_t)> from = [&](std::size_t p, std::size_t i) {
    if (p == pattern.components.size()) return i == path.size();
    if (pattern.components[p] == "**") {
      // "**" tries every run length from zero up, so [home, u, **] matches [home, u] as well as
      // [home, u, a, b].
      for (std::size_t j = i; j <= path.size(); ++j)
        if (from(p + 1, j)) return true;
      return false;
    }
    return i < path.size() && pattern.globs[p].matches(path[i]) && from(p + 1, i + 1);
  };
  return from(0, 0);
}

Result<fs::path> FsScope::permit(std::string_view requested) const {
  if (allowed_.empty()) return forbidden(requested);
  fs::path path(requested);
  if (!path.is_absolute()) return forbidden(requested);
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(path, error);
  if (error) return forbidden(requested);
  const auto components = components_of(resolved);
  // Matching is done on the resolved path, so "/srv/a/../b" is judged as /srv/b.
  for (const auto& pattern : denied_)
    if (matches(pattern, components)) return forbidden(requested);
  for (const auto& pattern : allowed_)
    if (matches(pattern, components)) return resolved;
  return forbidden(requested);
}

}  // namespace platform
