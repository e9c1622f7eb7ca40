#include "platform/assets/assets.hpp"

#include <brotli/decode.h>

#include <memory>

namespace platform {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// The entry at the index the slot function names, if its key is `key`.
template <class Entry>
const Entry* find_exact(std::span<const Entry> entries, std::size_t (*slot)(std::string_view),
                        std::string_view key) {
  if (!slot) return nullptr;
  const std::size_t index = slot(key);
  if (index >= entries.size() || entries[index].path != key) return nullptr;
  return &entries[index];
}

}  // namespace

std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> stream) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!state) return std::nullopt;

  std::vector<std::uint8_t> out;
  std::size_t available_in = stream.size();
  const std::uint8_t* next_in = stream.data();
  std::size_t available_out = 0;
  for (;;) {
    // With no output buffer of ours the decoder keeps its output until taken.
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        state.get(), &available_in, &next_in, &available_out, nullptr, nullptr);
    while (BrotliDecoderHasMoreOutput(state.get())) {
      std::size_t size = 0;
      const std::uint8_t* chunk = BrotliDecoderTakeOutput(state.get(), &size);
      out.insert(out.end(), chunk, chunk + size);
    }
    switch (result) {
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      case BROTLI_DECODER_RESULT_SUCCESS:
        // The stream ended; bytes after it mean this is not one stream.
        if (available_in != 0) return std::nullopt;
        return out;
      default:
        // Corrupt, or the input ran out before the stream ended.
        return std::nullopt;
    }
  }
}

std::optional<std::vector<std::uint8_t>> AssetProvider::asset_lookup(std::string_view path) const {
  const EmbeddedFile* file = find_exact(table_.files, table_.file_slot, path);
  if (!file) return std::nullopt;
  return brotli_decode(file->stored);
}

std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> AssetProvider::asset_list()
    const {
  std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> list;
  list.reserve(table_.files.size());
  for (const EmbeddedFile& file : table_.files) list.emplace_back(file.path, file.stored);
  return list;
}

std::vector<CspHash> AssetProvider::page_script_hashes(std::string_view path) const {
  std::vector<CspHash> hashes(table_.global_hashes.begin(), table_.global_hashes.end());
  if (const PageHashes* page = find_exact(table_.page_hashes, table_.page_slot, path))
    hashes.insert(hashes.end(), page->hashes.begin(), page->hashes.end());
  return hashes;
}

}  // namespace platform
