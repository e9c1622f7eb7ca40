#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace asset_table {

// The policy source expression for `code`: "'sha256-" + the padded standard
// Base64 form of its SHA-256 digest + "'".
std::string csp_sha256(std::span<const std::uint8_t> code);

}  // namespace asset_table
