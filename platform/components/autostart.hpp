#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/result.hpp"

namespace platform {

class App;

// Start at login as an XDG autostart entry, "<identifier>.desktop" in the
// autostart folder of the user's configuration root, which desktop sessions
// run when the user logs in.
class Autostart {
 public:
  // The start-at-login component of `app`; an error when it was not
  // registered or the folder cannot be named.
  static Result<Autostart> of(const App& app);

  Autostart(std::filesystem::path entry, std::string name, std::vector<std::string> command);

  // An entry that a session would run: present, and not hidden or turned off.
  Result<bool> is_enabled() const;
  Result<void> enable() const;
  Result<void> disable() const;

  // The entry's text: the command quoted as the desktop-entry rules ask.
  std::string entry_text() const;

 private:
  std::filesystem::path entry_;
  std::string name_;
  std::vector<std::string> command_;
};

}  // namespace platform
