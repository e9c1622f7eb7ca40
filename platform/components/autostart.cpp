/*
 * Manages start at login as a desktop entry file. Autostart::of checks the registration,
 * configuration root and identifier, then builds the entry path and the command, which is the
 * executable followed by the registered arguments. enable writes entry_text to that path, disable
 * deletes it, and is_enabled reads the file back and looks for keys that switch it off.
 */
#include "platform/components/autostart.hpp"

#include <fstream>

#include "platform/base/file_replace.hpp"
#include "platform/core/app.hpp"
#include "platform/core/backend.hpp"
#include "platform/core/context.hpp"

namespace platform {
namespace {

// An argument of the Exec key: quoted, with the quoting rule's escapes, then
// the string rule's backslash escape, and "%" doubled for the field codes.
std::string exec_argument(const std::string& argument) {
  // First pass, example: the argument a"b% becomes "a\"b%" here, and the second pass turns that
  // into "a\\"b%%".
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  // The quoting pass must run first so that the backslashes it adds are doubled again by this
  // string-escaping pass.
  for (char c : quoted) {
    if (c == '\\')
      value += "\\\\";
    else if (c == '\n')
      value += "\\n";
    else if (c == '%')
      value += "%%";
    else
      value += c;
  }
  return value;
}

std::filesystem::path own_executable() {
  std::error_code error;
  // If the link cannot be read, the /proc path itself is used as the command.
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path("/proc/self/exe") : path;
}

std::string trim(std::string_view text) {
  const auto begin = text.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return {};
  // Once `begin` is found, find_last_not_of cannot return npos, so the length is never negative.
  // Input of only spaces or tabs gives an empty string.
  return std::string(text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1));
}

}  // namespace

Result<Autostart> Autostart::of(const App& app) {
  const auto* registered = app.component<component::Autostart>();
  if (!registered) return Error{"start at login is not set up"};
  auto root = app.backend().user_config_root();
  if (!root) return Error{"the configuration folder cannot be named"};
  const auto& config = app.context().config;
  if (config.identifier.empty()) return Error{"the application has no identifier"};
  // The executable comes first; the registered arguments follow it in their given order.
  std::vector<std::string> command{own_executable().string()};
  command.insert(command.end(), registered->args.begin(), registered->args.end());
  return Autostart(*root / "autostart" / (config.identifier + ".desktop"), config.product_name,
                   std::move(command));
}

Autostart::Autostart(std::filesystem::path entry, std::string name,
                     std::vector<std::string> command)
    : entry_(std::move(entry)), name_(std::move(name)), command_(std::move(command)) {}

std::string Autostart::entry_text() const {
  std::string exec;
  for (const auto& argument : command_) exec += (exec.empty() ? "" : " ") + exec_argument(argument);
  std::string name;
  // A newline would end the Name key early, so each one becomes a space.
  for (char c : name_) name += c == '\n' ? ' ' : c;
  return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec +
         "\nX-GNOME-Autostart-enabled=true\n";
}

Result<bool> Autostart::is_enabled() const {
  std::error_code error;
  // A missing file means disabled, not an error. Only a failing exists() check is reported.
  if (!std::filesystem::exists(entry_, error)) {
    if (error) return Error{error.message()};
    return false;
  }
  std::ifstream in(entry_);
  if (!in) return Error{"the autostart entry cannot be read"};
  bool in_entry = false;
  for (std::string line; std::getline(in, line);) {
    const std::string text = trim(line);
    // Section headers switch tracking, so only keys inside [Desktop Entry] count. Keys in any
    // other group are ignored.
    if (text.starts_with('[')) {
      in_entry = text == "[Desktop Entry]";
      continue;
    }
    if (!in_entry) continue;
    const auto eq = text.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = trim(std::string_view(text).substr(0, eq));
    const std::string value = trim(std::string_view(text).substr(eq + 1));
    if ((key == "Hidden" && value == "true") ||
        (key == "X-GNOME-Autostart-enabled" && value == "false"))
      return false;
  }
  // A present file with no disabling key counts as enabled, even if it has no [Desktop Entry]
  // group.
  return true;
}

// The entry text is built fresh from the stored command on every enable.
Result<void> Autostart::enable() const { return replace_file(entry_, entry_text()); }

Result<void> Autostart::disable() const {
  std::error_code error;
  // Removing a file that is already absent sets no error, so disabling twice succeeds.
  std::filesystem::remove(entry_, error);
  if (error) return Error{error.message()};
  return ok();
}

}  // namespace platform
