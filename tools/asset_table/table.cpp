#include "table.hpp"

#include <brotli/encode.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "csp_hash.hpp"
#include "inline_sources.hpp"
#include "platform/assets/asset_hash.hpp"

namespace asset_table {
namespace {

namespace fs = std::filesystem;

// Seeds tried for one table size before the table grows by a slot.
constexpr std::uint64_t SEEDS_PER_SIZE = 4096;

bool is_script(std::string_view path) {
  const std::string ext = extension_of(path);
  return ext == "js" || ext == "mjs";
}

bool is_page(std::string_view path) {
  const std::string ext = extension_of(path);
  return ext == "html" || ext == "htm";
}

platform::Result<std::vector<std::uint8_t>> compress(const std::vector<std::uint8_t>& content) {
  std::size_t size = BrotliEncoderMaxCompressedSize(content.size());
  if (size == 0) return platform::Error{"input too large to compress"};
  std::vector<std::uint8_t> out(size);
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             content.size(), content.data(), &size, out.data()))
    return platform::Error{"brotli compression failed"};
  out.resize(size);
  return out;
}

// A C++ string literal with exactly the bytes of `text`.
std::string literal(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7f) {
      // Three octal digits always, so that no following digit joins in.
      out += '\\';
      out += static_cast<char>('0' + (byte >> 6));
      out += static_cast<char>('0' + ((byte >> 3) & 7));
      out += static_cast<char>('0' + (byte & 7));
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void write_bytes(std::ostringstream& out, const std::vector<std::uint8_t>& bytes) {
  static constexpr char HEX[] = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out << (i % 16 == 0 ? "\n    " : " ") << "0x" << HEX[bytes[i] >> 4] << HEX[bytes[i] & 15]
        << ',';
  }
  out << '\n';
}

// The slot array `array` and the function `function` that reads it.
void write_slots(std::ostringstream& out, std::string_view array, std::string_view function,
                 const SlotTable& table) {
  out << "constexpr std::array<std::size_t, " << table.slots.size() << "> " << array << "{{";
  for (std::size_t i = 0; i < table.slots.size(); ++i) out << (i ? ", " : "") << table.slots[i];
  out << "}};\n"
      << "std::size_t " << function << "(std::string_view path) {\n"
      << "  return " << array << "[platform::asset_path_hash(path, " << table.seed << "ULL) % "
      << table.slots.size() << "];\n}\n\n";
}

const char* kind_name(platform::CspHashKind kind) {
  return kind == platform::CspHashKind::script ? "CspHashKind::script" : "CspHashKind::style";
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::string extension_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string ext(path.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return ext;
}

platform::Result<std::vector<SourceFile>> read_tree(const fs::path& root) {
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return platform::Error{root.string() + " is not a folder"};
  std::vector<SourceFile> files;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    if (!in) return platform::Error{"cannot read " + it->path().string()};
    std::vector<std::uint8_t> content((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
    files.push_back({"/" + it->path().lexically_relative(root).generic_string(), content});
  }
  if (ec) return platform::Error{"cannot list " + root.string() + ": " + ec.message()};
  std::sort(files.begin(), files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
  return files;
}

SlotTable perfect_hash(const std::vector<std::string_view>& keys) {
  // Every key needs its own slot; with enough slots some seed always works.
  for (std::size_t size = std::max<std::size_t>(keys.size(), 1);; ++size) {
    for (std::uint64_t seed = 0; seed < SEEDS_PER_SIZE; ++seed) {
      SlotTable table{seed, std::vector<std::size_t>(size, keys.size())};
      bool distinct = true;
      for (std::size_t k = 0; k < keys.size() && distinct; ++k) {
        std::size_t& slot = table.slots[platform::asset_path_hash(keys[k], seed) % size];
        distinct = slot == keys.size();
        slot = k;
      }
      if (distinct) return table;
    }
  }
}

platform::Result<std::string> table_source(const std::vector<SourceFile>& files,
                                           std::string_view ns, std::string_view name) {
  std::ostringstream out;
  out << "// Generated by the asset_table build tool. Do not edit.\n"
      << "#include <array>\n#include <cstddef>\n#include <cstdint>\n#include <string_view>\n\n"
      << "#include \"platform/assets/asset_hash.hpp\"\n#include \"platform/assets/assets.hpp\"\n\n"
      << "namespace " << ns << " {\nnamespace {\n\n"
      << "using platform::CspHash;\nusing platform::CspHashKind;\n\n";

  std::vector<std::string_view> paths;
  std::vector<std::string> script_hashes;
  std::vector<std::size_t> pages;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const SourceFile& file = files[i];
    auto stored = compress(file.content);
    if (!stored) return platform::Error{file.path + ": " + stored.error().message};
    out << "// " << file.path << ": " << file.content.size() << " bytes, " << stored->size()
        << " stored\nconstexpr std::uint8_t FILE_" << i << "[] = {";
    write_bytes(out, *stored);
    out << "};\n\n";
    paths.push_back(file.path);
    if (is_script(file.path)) script_hashes.push_back(csp_sha256(file.content));
    if (is_page(file.path)) pages.push_back(i);
  }

  out << "constexpr std::array<platform::EmbeddedFile, " << files.size() << "> FILES{{\n";
  for (std::size_t i = 0; i < files.size(); ++i)
    out << "    {" << literal(files[i].path) << ", FILE_" << i << "},\n";
  out << "}};\n\n";

  out << "constexpr std::array<CspHash, " << script_hashes.size() << "> GLOBAL_HASHES{{\n";
  for (const std::string& hash : script_hashes)
    out << "    {CspHashKind::script, " << literal(hash) << "},\n";
  out << "}};\n\n";

  std::vector<std::string_view> page_paths;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const SourceFile& page = files[pages[p]];
    const std::string_view html(reinterpret_cast<const char*>(page.content.data()),
                                page.content.size());
    const auto sources = inline_sources(html);
    out << "// Inline code of " << page.path << "\nconstexpr std::array<CspHash, " << sources.size()
        << "> PAGE_" << p << "_HASHES{{\n";
    for (const InlineSource& source : sources)
      out << "    {" << kind_name(source.kind) << ", " << literal(csp_sha256(bytes_of(source.text)))
          << "},\n";
    out << "}};\n\n";
    page_paths.push_back(page.path);
  }
  out << "constexpr std::array<platform::PageHashes, " << pages.size() << "> PAGES{{\n";
  for (std::size_t p = 0; p < pages.size(); ++p)
    out << "    {" << literal(page_paths[p]) << ", PAGE_" << p << "_HASHES},\n";
  out << "}};\n\n";

  write_slots(out, "FILE_SLOTS", "file_slot", perfect_hash(paths));
  write_slots(out, "PAGE_SLOTS", "page_slot", perfect_hash(page_paths));

  out << "}  // namespace\n\n"
      << "extern const platform::EmbeddedAssets " << name << ";\n"
      << "constinit const platform::EmbeddedAssets " << name
      << "{FILES, GLOBAL_HASHES, PAGES, file_slot, page_slot};\n\n"
      << "}  // namespace " << ns << "\n";
  return out.str();
}

}  // namespace asset_table
