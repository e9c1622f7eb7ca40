/*
 * Computes the CSP source expression for a block of bytes with GLib: the bytes go through a
 * SHA-256 checksum, and the 32-byte digest is Base64-encoded and wrapped as 'sha256-…'. Both GLib
 * allocations are freed by the unique_ptr deleters.
 */
#include "csp_hash.hpp"

#include <glib.h>

#include <array>
#include <memory>

namespace asset_table {
namespace {

struct ChecksumDeleter {
  void operator()(GChecksum* checksum) const { g_checksum_free(checksum); }
};

struct GFreeDeleter {
  void operator()(gchar* text) const { g_free(text); }
};

}  // namespace

std::string csp_sha256(std::span<const std::uint8_t> code) {
  std::unique_ptr<GChecksum, ChecksumDeleter> checksum(g_checksum_new(G_CHECKSUM_SHA256));
  g_checksum_update(checksum.get(), code.data(), static_cast<gssize>(code.size()));
  std::array<guint8, 32> digest{};
  gsize length = digest.size();
  // length is in and out: it gives the buffer's 32 bytes and receives the digest length, which is
  // then the exact count passed to the encoder.
  g_checksum_get_digest(checksum.get(), digest.data(), &length);
  std::unique_ptr<gchar, GFreeDeleter> base64(g_base64_encode(digest.data(), length));
  return "'sha256-" + std::string(base64.get()) + "'";
}

}  // namespace asset_table
