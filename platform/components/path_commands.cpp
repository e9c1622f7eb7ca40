// Path arithmetic for pages: text in, text out. Nothing here reads the file
// system; directories come from the platform's list of the user's own.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/components/directories.hpp"
#include "platform/components/framework_command.hpp"
#include "platform/core/app.hpp"
#include "platform/core/command_args.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Each answer carries the path's native string form.
Json text(const fs::path& path) { return Json(path.string()); }

// The `directory` name is required and `path` is optional. The `directory` name is looked up among
// the user's known directories, and any lookup error is answered as it is.
void resolve_directory(App& app, const CommandCall& call) {
  auto kind = args::string(call.args, call.name, "directory");
  if (!kind) return settle(call, kind.error());
  auto sub = args::optional_string(call.args, call.name, "path");
  if (!sub) return settle(call, sub.error());
  auto dir = known_directory(app, *kind);
  if (!dir) return settle(call, dir.error());
  // With a `path` the two are joined and lexically normalized, so "a/../b" under the directory
  // gives "<dir>/b". By operator/ rules an absolute `path` replaces the directory altogether.
  settle(call, text(sub->has_value() ? (*dir / **sub).lexically_normal() : *dir));
}

// Folds the `paths` strings with operator/, so ["a","b","c"] gives "a/b/c", and a later absolute
// part starts the path over. An empty array gives an empty path. A missing key, a non-array, or
// any non-string element all give the same error.
Result<fs::path> joined(const CommandCall& call) {
  const Json* paths =
      call.args.is_object() && call.args.contains("paths") ? &call.args["paths"] : nullptr;
  if (!paths || !paths->is_array())
    return Error{"invalid argument `paths` of command " + call.name +
                 ": expected an array of strings"};
  fs::path out;
  for (const Json& part : *paths) {
    if (!part.is_string())
      return Error{"invalid argument `paths` of command " + call.name +
                   ": expected an array of strings"};
    out /= part.get<std::string>();
  }
  return out;
}

void join(App&, const CommandCall& call) {
  auto path = joined(call);
  // Normalizing an empty join still yields an empty string.
  settle(call, path ? Result<Json>(text(path->lexically_normal())) : Result<Json>(path.error()));
}

// Against the working directory, as a shell would.
void resolve(App&, const CommandCall& call) {
  auto path = joined(call);
  if (!path) return settle(call, path.error());
  // The error_code overload turns a failure to read the working directory into an error answer
  // instead of an exception.
  std::error_code error;
  fs::path absolute = fs::absolute(*path, error);
  if (error) return settle(call, Error{error.message()});
  settle(call, text(absolute.lexically_normal()));
}

// Shared by the one-path commands: reads the required `path` string and settles the call with
// whatever `body` returns, value or error.
template <class Body>
void with_path(const CommandCall& call, Body body) {
  auto path = args::string(call.args, call.name, "path");
  if (!path) return settle(call, path.error());
  settle(call, body(fs::path(*path)));
}

void normalize(App&, const CommandCall& call) {
  with_path(call, [](const fs::path& p) { return Result<Json>(text(p.lexically_normal())); });
}

void dirname(App&, const CommandCall& call) {
  with_path(call, [](const fs::path& p) -> Result<Json> {
    // A trailing separator is dropped first, so "a/b/" and "a/b" both give "a". A path whose
    // parent is itself, such as "/", or with none, such as "file", is an error.
    fs::path trimmed = p.has_filename() ? p : p.parent_path();
    if (!trimmed.has_parent_path() || trimmed.parent_path() == trimmed)
      return Error{"the path has no parent"};
    return text(trimmed.parent_path());
  });
}

void extname(App&, const CommandCall& call) {
  with_path(call, [](const fs::path& p) -> Result<Json> {
    // extension() keeps the leading dot, which substr(1) drops: "a.tar.gz" gives "gz". "file" and
    // ".bashrc" have no extension and are errors. "a." answers an empty string.
    std::string extension = p.extension().string();
    if (extension.empty()) return Error{"the path has no extension"};
    return Json(extension.substr(1));
  });
}

void basename(App&, const CommandCall& call) {
  // `ext` is read before `path`, so a bad `ext` is reported first.
  auto ext = args::optional_string(call.args, call.name, "ext");
  if (!ext) return settle(call, ext.error());
  with_path(call, [&](const fs::path& p) -> Result<Json> {
    std::string base = (p.has_filename() ? p : p.parent_path()).filename().string();
    if (base.empty()) return Error{"the path has no base name"};
    const std::string& suffix = ext->value_or("");
    // The suffix is cut only when the name is longer than it: "a.txt" with ".txt" gives "a", but
    // ".txt" with ".txt" stays ".txt".
    if (!suffix.empty() && base.size() > suffix.size() && base.ends_with(suffix))
      base.resize(base.size() - suffix.size());
    return Json(base);
  });
}

void is_absolute(App&, const CommandCall& call) {
  with_path(call, [](const fs::path& p) { return Result<Json>(Json(p.is_absolute())); });
}

constexpr std::array COMMANDS = {
    FrameworkCommand{"resolve_directory", resolve_directory},
    FrameworkCommand{"resolve", resolve},
    FrameworkCommand{"normalize", normalize},
    FrameworkCommand{"join", join},
    FrameworkCommand{"dirname", dirname},
    FrameworkCommand{"extname", extname},
    FrameworkCommand{"basename", basename},
    FrameworkCommand{"is_absolute", is_absolute},
};

}  // namespace

ComponentSurface path_surface() { return {.key = "path", .commands = COMMANDS}; }

}  // namespace platform
