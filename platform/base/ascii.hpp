#pragma once

#include <string>
#include <string_view>

namespace platform {

// A to Z turned to a to z; every other byte unchanged, as hosts and schemes
// are compared.
inline std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

}  // namespace platform
