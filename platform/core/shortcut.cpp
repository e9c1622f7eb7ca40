/*
 * Turns a shortcut's key code and modifiers into the text people read, such as "Ctrl+Shift+B".
 */
#include "platform/core/shortcut.hpp"

namespace platform {
namespace {

// Non-empty, digits only and no leading zero, so "F01" and "F0" are refused before stoi.
bool is_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos &&
         text[0] != '0';
}

}  // namespace

std::string key_name(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
    return std::string(code.substr(3));
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9')
    return std::string(code.substr(5));
  // "F" plus one or two digits, kept only within 1..24, so "F25" gives empty.
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F' && is_digits(code.substr(1))) {
    const int number = std::stoi(std::string(code.substr(1)));
    if (number >= 1 && number <= 24) return std::string(code);
  }
  return {};
}

std::string shortcut_text(const Shortcut& shortcut) {
  std::string text;
  // Modifiers are written in the fixed order Ctrl, Alt, Shift, Super, each followed by "+".
  const auto add = [&](bool held, const char* name) {
    if (held) text += std::string(name) + "+";
  };
  add(shortcut.modifiers.control, "Ctrl");
  add(shortcut.modifiers.alt, "Alt");
  add(shortcut.modifiers.shift, "Shift");
  add(shortcut.modifiers.super, "Super");
  const std::string key = key_name(shortcut.code);
  // A code that key_name does not know is written unchanged after the modifiers.
  return text + (key.empty() ? shortcut.code : key);
}

}  // namespace platform
