// File access for pages, within the component's scope. Every path is
// checked before anything of the file system is touched, and files are
// opened by the resolved path with no symbolic link allowed on the way: a
// link put in place after the check does not lead out of the scope.
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/components/directories.hpp"
#include "platform/components/framework_command.hpp"
#include "platform/components/fs_scope.hpp"
#include "platform/core/app.hpp"
#include "platform/core/command_args.hpp"

namespace platform {

// Compiled in from page_api/fs.js.
extern const std::string_view FS_PAGE_API;

namespace {

namespace fs = std::filesystem;

// Owns one descriptor and closes it when destroyed. release hands the descriptor on, as to a DIR
// stream, so that it is not closed twice.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Builds the rejection text from the path the page asked for and errno's text, e.g. "cannot open
// /x/a.txt: No such file or directory".
Error os_error(std::string_view what, std::string_view path, int error) {
  return Error{std::string(what) + " " + std::string(path) + ": " + std::strerror(error)};
}

Result<std::unique_ptr<Fd>> open_resolved(const fs::path& path, std::string_view requested,
                                          int flags) {
  open_how how{};
  // O_CLOEXEC keeps the descriptor out of any program the process starts.
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  // RESOLVE_NO_SYMLINKS makes openat2 fail with ELOOP when any component of the path is a link,
  // not only the last one.
  how.resolve = RESOLVE_NO_SYMLINKS;
  int fd = static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how));
  // Older kernels: at least the last name may not be a link.
  if (fd < 0 && errno == ENOSYS) fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return os_error("cannot open", requested, errno);
  return std::make_unique<Fd>(fd);
}

// The requested path, with the directory named by options.baseDir in
// front of a relative one.
Result<std::string> requested_path(const App& app, const CommandCall& call) {
  auto path = args::string(call.args, call.name, "path");
  if (!path) return path.error();
  const Json* options = call.args.contains("options") ? &call.args["options"] : nullptr;
  // When the path is absolute, or there is no options object, the path is kept as given and
  // baseDir is not read at all.
  if (!options || !options->is_object() || fs::path(*path).is_absolute()) return path;
  auto base = args::optional_string(*options, call.name, "baseDir");
  if (!base) return base.error();
  // Without baseDir a relative path stays relative, and permit later refuses it: "a.txt" ends as
  // "forbidden path: a.txt".
  if (!*base) return path;
  // An unknown directory name rejects the call with known_directory's error.
  auto dir = known_directory(app, **base);
  if (!dir) return dir.error();
  return (*dir / *path).string();
}

// requested keeps the page's own text for error messages. resolved is the path that scope matching
// accepted, and all I/O uses it.
struct Checked {
  std::string requested;
  fs::path resolved;
};

Result<Checked> checked_path(const App& app, const CommandCall& call) {
  auto requested = requested_path(app, call);
  if (!requested) return requested.error();
  // The scope is rebuilt for each call from the global scope and the call's grants; it then
  // resolves the path and checks it.
  auto resolved = FsScope::of(app, call).permit(*requested);
  if (!resolved) return resolved.error();
  return Checked{*requested, *resolved};
}

Result<std::string> read_all(const Checked& path) {
  auto fd = open_resolved(path.resolved, path.requested, O_RDONLY);
  if (!fd) return fd.error();
  std::string content;
  // Reads 64 KiB at a time and gathers the whole file in memory, with no bound on its size.
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read((*fd)->get(), buffer, sizeof buffer);
    // A read interrupted by a signal is retried. Zero bytes means end of file, and the descriptor
    // closes when fd leaves scope.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return os_error("cannot read", path.requested, errno);
    if (n == 0) return content;
    content.append(buffer, static_cast<std::size_t>(n));
  }
}

template <class Body>
void with_checked_path(App& app, const CommandCall& call, Body body) {
  // A path that fails its check rejects the call before the body runs; otherwise the body's Result
  // settles the call.
  auto path = checked_path(app, call);
  if (!path) return settle(call, path.error());
  settle(call, body(*path));
}

void read_file(App& app, const CommandCall& call) {
  with_checked_path(app, call, [](const Checked& path) -> Result<Json> {
    auto content = read_all(path);
    if (!content) return content.error();
    Json bytes = Json::array();
    // Bytes are sent as numbers from 0 to 255. Iterating as unsigned char keeps byte 0xFF at 255
    // rather than -1.
    for (unsigned char c : *content) bytes.push_back(c);
    return bytes;
  });
}

void read_text_file(App& app, const CommandCall& call) {
  with_checked_path(app, call, [](const Checked& path) -> Result<Json> {
    auto content = read_all(path);
    if (!content) return content.error();
    return Json(*content);
  });
}

// The lines of the file, without their line ends, all at once.
void read_text_file_lines(App& app, const CommandCall& call) {
  with_checked_path(app, call, [](const Checked& path) -> Result<Json> {
    auto content = read_all(path);
    if (!content) return content.error();
    Json lines = Json::array();
    std::string_view rest = *content;
    // Splits on '\n' and drops one '\r' before each: "a\r\nb\n" gives ["a", "b"] with no empty
    // last line, "a\n\nb" gives ["a", "", "b"], and an empty file gives [].
    while (!rest.empty()) {
      const auto end = rest.find('\n');
      std::string_view line = rest.substr(0, end);
      if (line.ends_with('\r')) line.remove_suffix(1);
      lines.push_back(std::string(line));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
    return lines;
  });
}

// read_text_file_lines answers every line at once, so no reader is ever
// left to continue.
void read_text_file_lines_next(App&, const CommandCall& call) {
  auto id = args::integer(call.args, call.name, "rid");
  if (!id) return settle(call, id.error());
  // The rid must still be an integer. A bad one rejects with the argument error; a good one always
  // rejects because no reader has it.
  settle(call, Error{"no line reader has the id " + std::to_string(*id)});
}

void read_dir(App& app, const CommandCall& call) {
  with_checked_path(app, call, [](const Checked& path) -> Result<Json> {
    // O_DIRECTORY makes a path that names a file fail here with ENOTDIR.
    auto fd = open_resolved(path.resolved, path.requested, O_RDONLY | O_DIRECTORY);
    if (!fd) return fd.error();
    DIR* dir = ::fdopendir((*fd)->get());
    if (!dir) return os_error("cannot read", path.requested, errno);
    (*fd)->release();
    Json entries = Json::array();
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      // The listing leaves out "." and "..".
      if (name == "." || name == "..") continue;
      struct stat info {};
      // AT_SYMLINK_NOFOLLOW describes a link itself, so a link shows isSymlink true and
      // isDirectory false. An entry that cannot be stat'ed, such as one removed meanwhile, is left
      // out.
      if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      entries.push_back({{"name", std::string(name)},
                         {"isDirectory", S_ISDIR(info.st_mode)},
                         {"isFile", S_ISREG(info.st_mode)},
                         {"isSymlink", S_ISLNK(info.st_mode)}});
    }
    ::closedir(dir);
    return entries;
  });
}

void exists(App& app, const CommandCall& call) {
  with_checked_path(app, call, [](const Checked& path) -> Result<Json> {
    struct stat info {};
    // Any lstat failure answers false, not only a missing file. A path outside the scope rejects
    // the call instead of answering false.
    return Json(::lstat(path.resolved.c_str(), &info) == 0);
  });
}

// Every folder it creates must be in the scope, the parents that a
// recursive call adds included.
void mkdir(App& app, const CommandCall& call) {
  const Json no_options = Json::object();
  const Json& options = call.args.contains("options") && call.args["options"].is_object()
                            ? call.args["options"]
                            : no_options;
  // The option is read before the path check, so a non-boolean recursive rejects first. Absent
  // options act as an empty object.
  auto recursive = args::optional_boolean(options, call.name, "recursive");
  if (!recursive) return settle(call, recursive.error());
  with_checked_path(app, call, [&](const Checked& path) -> Result<Json> {
    // The resolved path's missing tail, top first; above it all exists.
    std::vector<fs::path> missing;
    // Climbs until some path exists, stopping at "/", whose parent is itself. For /a/b/c with only
    // /a present, missing becomes [/a/b, /a/b/c].
    for (fs::path at = path.resolved; at != at.parent_path(); at = at.parent_path()) {
      struct stat info {};
      if (::lstat(at.c_str(), &info) == 0) break;
      missing.insert(missing.begin(), at);
    }
    if (missing.empty())
      return *recursive ? Result<Json>(nullptr) : os_error("cannot create", path.requested, EEXIST);
    // Without recursive, only the last folder may be missing; two or more missing folders give
    // ENOENT.
    if (!*recursive && missing.size() > 1) return os_error("cannot create", path.requested, ENOENT);
    const FsScope scope = FsScope::of(app, call);
    for (const fs::path& dir : missing) {
      // checked_path permitted only the full path, so each parent that a recursive call creates is
      // checked on its own.
      if (!scope.permit(dir.string())) return Error{"forbidden path: " + dir.string()};
      // Each folder is made with mkdirat inside its parent, opened without links, top first so
      // each parent exists by then. An EEXIST from a folder that appeared meanwhile counts as
      // created.
      auto parent = open_resolved(dir.parent_path(), path.requested, O_RDONLY | O_DIRECTORY);
      if (!parent) return parent.error();
      if (::mkdirat((*parent)->get(), dir.filename().c_str(), 0777) != 0 && errno != EEXIST)
        return os_error("cannot create", path.requested, errno);
    }
    return Json(nullptr);
  });
}

// Every command is outside the default set. The entries without a handler can be granted, but
// their calls end as not found.
constexpr std::array COMMANDS = {
    outside_default_set("mkdir", mkdir),
    outside_default_set("read_dir", read_dir),
    outside_default_set("read_file", read_file),
    outside_default_set("read_text_file", read_text_file),
    outside_default_set("read_text_file_lines", read_text_file_lines),
    outside_default_set("read_text_file_lines_next", read_text_file_lines_next),
    outside_default_set("exists", exists),
    outside_default_set("copy_file"),
    outside_default_set("create"),
    outside_default_set("fstat"),
    outside_default_set("ftruncate"),
    outside_default_set("lstat"),
    outside_default_set("open"),
    outside_default_set("read"),
    outside_default_set("remove"),
    outside_default_set("rename"),
    outside_default_set("seek"),
    outside_default_set("size"),
    outside_default_set("stat"),
    outside_default_set("truncate"),
    outside_default_set("unwatch"),
    outside_default_set("watch"),
    outside_default_set("write"),
    outside_default_set("write_file"),
    outside_default_set("write_text_file"),
    // The names of the scopes for the application's own folders, which the
    // default grants list among their commands; nothing serves them here.
    FrameworkCommand{.name = "scope_app_index",
                     .handler = unsupported,
                     .in_default_set = false,
                     .own_permissions = false},
    FrameworkCommand{.name = "scope_app_recursive",
                     .handler = unsupported,
                     .in_default_set = false,
                     .own_permissions = false},
};

// The default set grants the application's own folders by scope name, and
// opens the component's global scope with two permissions that carry
// neither commands nor values.
void extend_manifest(acl::Manifest& manifest) {
  // insert_or_assign replaces anything with the same id already derived from COMMANDS.
  auto add_permission = [&](acl::Permission permission) {
    const std::string id = permission.identifier;
    manifest.permissions.insert_or_assign(id, std::move(permission));
  };
  auto add_set = [&](std::string id, std::vector<std::string> members) {
    manifest.permission_sets.insert_or_assign(id, acl::PermissionSet{id, "", std::move(members)});
  };
  acl::Permission create;
  create.identifier = "app-specific-dirs-create";
  create.commands_allowed = {"mkdir", "scope_app_index"};
  add_permission(std::move(create));
  acl::Permission read;
  read.identifier = "app-specific-dirs-read-recursive";
  read.commands_allowed = {"read_dir",
                           "read_file",
                           "read_text_file",
                           "read_text_file_lines",
                           "read_text_file_lines_next",
                           "exists",
                           "scope_app_recursive"};
  add_permission(std::move(read));
  // These two permissions carry no commands and no scope values, only ids that sets can name.
  for (std::string_view id : {"deny-web-view-data", "deny-web-view-cache"}) {
    acl::Permission nothing;
    nothing.identifier = id;
    add_permission(std::move(nothing));
  }
  add_set("create-app-specific-dirs", {"app-specific-dirs-create"});
  add_set("read-app-specific-dirs-recursive", {"app-specific-dirs-read-recursive"});
  add_set("deny-default", {"deny-web-view-data", "deny-web-view-cache"});
  // Replaces the members of the derived default set with these three sets, so the manifest must
  // already have a default set.
  manifest.default_set->permissions = {"create-app-specific-dirs",
                                       "read-app-specific-dirs-recursive", "deny-default"};
}

}  // namespace

// The manifest comes from COMMANDS plus extend_manifest, and FS_PAGE_API adds the component's part
// of the page API.
ComponentSurface fs_surface() {
  return {.key = "fs",
          .commands = COMMANDS,
          .extend_manifest = extend_manifest,
          .page_api = FS_PAGE_API};
}

}  // namespace platform
