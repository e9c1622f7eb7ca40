#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/acl/glob.hpp"
#include "platform/base/json.hpp"
#include "platform/base/result.hpp"
#include "platform/core/command_call.hpp"

namespace platform {

class App;

// The paths a file-access call may reach: the component's global scope
// and the scope of the grants that let the call through. A scope value is
// a path pattern, as text or as {"path": …}: an absolute path, or one that
// starts with a directory variable ("$APPDATA/…", "$HOME/…"); a component
// that is "*" matches any one name, "**" any run of names. Denied values
// win over allowed ones.
class FsScope {
 public:
  static FsScope of(const App& app, const CommandCall& call);

  // The path, resolved ("..", symbolic links) and checked against the
  // scope, or "forbidden path: <path>". An empty scope refuses at once,
  // without looking at the file system.
  Result<std::filesystem::path> permit(std::string_view path) const;

 private:
  struct Pattern {
    // Literal, "*" or "**" per component, after the root.
    std::vector<std::string> components;
    std::vector<acl::Glob> globs;  // one per component; unused for "**"
  };
  void add(const App& app, const Json& value, std::vector<Pattern>& into);
  static bool matches(const Pattern& pattern, const std::vector<std::string>& path);

  std::vector<Pattern> allowed_;
  std::vector<Pattern> denied_;
};

}  // namespace platform
