#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// The hash behind the asset table's perfect-hash slots. The build tool picks
// a seed under which the table's paths fall into distinct slots; the
// generated lookup uses the same function, so both must stay this one.
constexpr std::uint64_t asset_path_hash(std::string_view path, std::uint64_t seed) {
  // FNV-1a over the bytes, started from the seed, then a 64-bit finalizer so
  // that the low bits (used by the modulo) depend on every input byte.
  std::uint64_t h = 0xcbf29ce484222325ULL ^ (seed * 0x9e3779b97f4a7c15ULL);
  for (char c : path) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

}  // namespace platform
