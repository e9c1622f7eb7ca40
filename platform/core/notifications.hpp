#pragma once

#include <string>

namespace platform {

// A desktop notification of the application. Title and body are plain
// text, whatever they look like.
struct Notification {
  // The application's own name for it: a later one with the same id takes
  // its place, and withdrawing names it.
  std::string id;
  std::string title;
  std::string body;
};

}  // namespace platform
