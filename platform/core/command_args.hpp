#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/json.hpp"
#include "platform/base/result.hpp"

namespace platform::args {

// A call's arguments are one JSON object; anything else is the framework's
// argument error, naming the command, before any command sees the call.
Result<void> object(const Json& args, std::string_view command);

// Reads one argument of a command call by key. A missing key or a value of
// another kind is the framework's argument error, naming the command and the
// key.
Result<std::string> string(const Json& args, std::string_view command, std::string_view key);
// A string, or none for null or a missing key.
Result<std::optional<std::string>> optional_string(const Json& args, std::string_view command,
                                                   std::string_view key);
Result<bool> boolean(const Json& args, std::string_view command, std::string_view key);
// An integer within the signed 64-bit range; null or a missing key is none.
Result<std::optional<std::int64_t>> optional_integer(const Json& args, std::string_view command,
                                                     std::string_view key);
// An integer within the signed 64-bit range.
Result<std::int64_t> integer(const Json& args, std::string_view command, std::string_view key);
// Any finite number.
Result<double> number(const Json& args, std::string_view command, std::string_view key);
// A boolean; null or a missing key is false.
Result<bool> optional_boolean(const Json& args, std::string_view command, std::string_view key);
// An array whose every element is an integer from 0 to 255.
Result<std::vector<std::uint8_t>> bytes(const Json& args, std::string_view command,
                                        std::string_view key);

}  // namespace platform::args
