/*
 * Parses accelerator text such as "CmdOrCtrl+Shift+S" into an Accelerator. The text is split on
 * every '+'; each part before the last must name a modifier not yet set, and the last must name a
 * key, stored in one canonical spelling. Modifier names match without regard to case, and four
 * control spellings all set the same flag. Any failure returns an error quoting the whole text and
 * the reason.
 */
#include "platform/core/accelerator.hpp"

#include <array>
#include <vector>

#include "platform/base/ascii.hpp"

namespace platform {
namespace {

// Single-character keys, besides letters and digits, that are kept exactly as written.
constexpr std::string_view PUNCTUATION = "=-[]/\\;',.`";

// Named keys, by the name an accelerator spells them with.
constexpr std::string_view NAMED_KEYS[] = {
    "Home",  "End",    "PageUp", "PageDown", "Up",        "Down",   "Left",   "Right",
    "Enter", "Escape", "Tab",    "Space",    "Backspace", "Delete", "Insert", "Plus"};

struct Alias {
  std::string_view name;
  std::string_view key;
};
// Lowercase spellings, matched after the name is lowered, that map to named keys.
constexpr std::array KEY_ALIASES = {Alias{"return", "Enter"}, Alias{"esc", "Escape"}};

Error invalid(std::string_view text, std::string_view why) {
  return Error{"invalid accelerator `" + std::string(text) + "`: " + std::string(why)};
}

// Empty parts are kept: "Ctrl++" splits into "Ctrl", "" and "", which parse_accelerator then
// refuses, so the plus key must be written "Plus".
std::vector<std::string_view> split_on_plus(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    auto plus = text.find('+', start);
    parts.push_back(text.substr(start, plus == std::string_view::npos ? plus : plus - start));
    if (plus == std::string_view::npos) return parts;
    start = plus + 1;
  }
}

// The modifier flag that `name` sets, or null.
bool* modifier(Accelerator& accelerator, std::string_view name) {
  const std::string lower = ascii_lower(name);
  if (lower == "cmdorctrl" || lower == "commandorcontrol" || lower == "ctrl" || lower == "control")
    return &accelerator.control;
  if (lower == "shift") return &accelerator.shift;
  if (lower == "alt") return &accelerator.alt;
  if (lower == "super") return &accelerator.super;
  return nullptr;
}

// The key's canonical name, or empty.
std::string key_name(std::string_view name) {
  if (name.size() == 1) {
    const char c = name[0];
    if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 'a' + 'A'));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return std::string(name);
    if (PUNCTUATION.find(c) != std::string_view::npos) return std::string(name);
    return {};
  }
  const std::string lower = ascii_lower(name);
  for (std::string_view key : NAMED_KEYS)
    if (ascii_lower(key) == lower) return std::string(key);
  for (const auto& alias : KEY_ALIASES)
    if (alias.name == lower) return std::string(alias.key);
  // Function keys F1 to F24 take one or two digits with no leading zero: "f7" and "F12" pass,
  // while "F0", "F05" and "F25" fail. A lone "F" is the letter key.
  if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f') {
    int number = 0;
    for (char c : lower.substr(1)) {
      if (c < '0' || c > '9') return {};
      number = number * 10 + (c - '0');
    }
    if (number >= 1 && number <= 24 && lower[1] != '0') return "F" + std::to_string(number);
  }
  return {};
}

}  // namespace

Result<Accelerator> parse_accelerator(std::string_view text) {
  if (text.empty()) return invalid(text, "it is empty");
  const auto parts = split_on_plus(text);
  Accelerator accelerator;
  // Every part but the last must be a modifier. Setting a flag twice is an error, and because
  // "Ctrl" and "CmdOrCtrl" share one flag, "Ctrl+CmdOrCtrl+A" is refused too.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    bool* flag = modifier(accelerator, parts[i]);
    if (!flag) {
      if (parts[i].empty()) return invalid(text, "a part is empty");
      return invalid(text, "`" + std::string(parts[i]) + "` is not a modifier");
    }
    if (*flag) return invalid(text, "`" + std::string(parts[i]) + "` stands twice");
    *flag = true;
  }
  const std::string_view last = parts.back();
  if (last.empty()) return invalid(text, "it names no key");
  // A modifier in last place, as in "Ctrl+Shift", is refused; modifier() only finds the flag here
  // and sets nothing.
  if (modifier(accelerator, last)) return invalid(text, "it names no key after the modifiers");
  accelerator.key = key_name(last);
  if (accelerator.key.empty()) return invalid(text, "`" + std::string(last) + "` is not a key");
  return accelerator;
}

}  // namespace platform
