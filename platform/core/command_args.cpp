/*
 * Reads typed arguments from a page call's JSON. Each reader looks the key up through `find`,
 * which treats a non-object as having no keys, and turns a missing key or a wrong kind into one
 * message built by `argument_error`.
 */
#include "platform/core/command_args.hpp"

namespace platform::args {
namespace {

// For command "open" and key "path" expecting "a string": "invalid argument `path` of command
// open: expected a string".
Error argument_error(std::string_view command, std::string_view key, std::string_view expected) {
  return Error{"invalid argument `" + std::string(key) + "` of command " + std::string(command) +
               ": expected " + std::string(expected)};
}

// A non-object yields null here, so readers report a missing key instead of failing on the lookup.
const Json* find(const Json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

}  // namespace

Result<void> object(const Json& args, std::string_view command) {
  if (args.is_object()) return ok();
  return Error{"invalid arguments of command " + std::string(command) + ": expected a JSON object"};
}

Result<std::string> string(const Json& args, std::string_view command, std::string_view key) {
  const Json* value = find(args, key);
  if (!value || !value->is_string()) return argument_error(command, key, "a string");
  return value->get<std::string>();
}

Result<std::optional<std::string>> optional_string(const Json& args, std::string_view command,
                                                   std::string_view key) {
  const Json* value = find(args, key);
  // A missing key and an explicit null both give none.
  if (!value || value->is_null()) return std::optional<std::string>();
  if (!value->is_string()) return argument_error(command, key, "a string or null");
  return std::optional<std::string>(value->get<std::string>());
}

Result<bool> boolean(const Json& args, std::string_view command, std::string_view key) {
  const Json* value = find(args, key);
  if (!value || !value->is_boolean()) return argument_error(command, key, "a boolean");
  return value->get<bool>();
}

Result<std::optional<std::int64_t>> optional_integer(const Json& args, std::string_view command,
                                                     std::string_view key) {
  const Json* value = find(args, key);
  if (!value || value->is_null()) return std::optional<std::int64_t>();
  // The parser keeps integers beyond the signed range as unsigned or as
  // floating point: both are out of range here.
  if (value->is_number_integer() && !value->is_number_unsigned())
    return std::optional<std::int64_t>(value->get<std::int64_t>());
  // A non-negative value the parser stored as unsigned is accepted up to INT64_MAX;
  // 9223372036854775808 (2^63) is refused.
  if (value->is_number_unsigned() && value->get<std::uint64_t>() <= INT64_MAX)
    return std::optional<std::int64_t>(static_cast<std::int64_t>(value->get<std::uint64_t>()));
  return argument_error(command, key, "an integer or null");
}

Result<std::int64_t> integer(const Json& args, std::string_view command, std::string_view key) {
  const Json* value = find(args, key);
  // Checked here because `optional_integer` would turn a missing or null value into none rather
  // than an error.
  if (!value || value->is_null()) return argument_error(command, key, "an integer");
  auto read = optional_integer(args, command, key);
  // The inner message, which says "or null", is replaced with one that names only an integer.
  if (!read) return argument_error(command, key, "an integer");
  return **read;
}

Result<double> number(const Json& args, std::string_view command, std::string_view key) {
  const Json* value = find(args, key);
  // The parser gives no infinities or NaN: every number is finite.
  if (!value || !value->is_number()) return argument_error(command, key, "a number");
  return value->get<double>();
}

Result<bool> optional_boolean(const Json& args, std::string_view command, std::string_view key) {
  const Json* value = find(args, key);
  // An absent value reads as false, the same as an explicit false.
  if (!value || value->is_null()) return false;
  if (!value->is_boolean()) return argument_error(command, key, "a boolean or null");
  return value->get<bool>();
}

Result<std::vector<std::uint8_t>> bytes(const Json& args, std::string_view command,
                                        std::string_view key) {
  const Json* value = find(args, key);
  auto wrong = [&] { return argument_error(command, key, "an array of integers 0 to 255"); };
  if (!value || !value->is_array()) return wrong();
  std::vector<std::uint8_t> out;
  out.reserve(value->size());
  for (const Json& element : *value) {
    // Floating-point elements such as 1.0 are refused, as are strings and nested arrays.
    if (!element.is_number_integer()) return wrong();
    if (element.is_number_unsigned()
            ? element.get<std::uint64_t>() > 255
            : (element.get<std::int64_t>() < 0 || element.get<std::int64_t>() > 255))
      return wrong();
    // One bad element discards the whole result: [0, 255, 256] fails at 256, while an empty array
    // gives an empty vector.
    out.push_back(static_cast<std::uint8_t>(element.get<std::int64_t>()));
  }
  return out;
}

}  // namespace platform::args
