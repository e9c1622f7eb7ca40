/*
 * Copies a source tree into a fresh staging folder, replacing the origin placeholder in text
 * files. stage_tree first refuses overlapping folders, then wipes and recreates the stage, then
 * walks the source recursively. For each file, is_text (through extension_of) decides whether
 * replace_all runs.
 */
#include "stage.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string>

#include "table.hpp"

namespace asset_table {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 11> TEXT_EXTENSIONS = {
    "html", "htm", "js", "mjs", "css", "svg", "json", "txt", "xml", "webmanifest", "map"};

// The extension is lower-cased first, so "INDEX.HTML" counts as text.
bool is_text(std::string_view path) {
  const std::string ext = extension_of(path);
  return std::find(TEXT_EXTENSIONS.begin(), TEXT_EXTENSIONS.end(), ext) != TEXT_EXTENSIONS.end();
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    // The search resumes after the inserted text, so an origin that contains the placeholder is
    // not replaced again.
    at += to.size();
  }
  return text;
}

// True when `inner` is `outer` or lies under it.
bool is_within(const fs::path& inner, const fs::path& outer) {
  // Compares by path component: outer /a/b lies within inner /a/b/c, but not within /a/bc.
  auto [end, _] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return end == outer.end();
}

}  // namespace

platform::Result<void> stage_tree(const fs::path& source, const fs::path& stage,
                                  std::string_view origin) {
  std::error_code ec;
  // The stage is wiped first: it must not hold the source, nor lie inside it.
  const fs::path from = fs::weakly_canonical(fs::absolute(source), ec);
  const fs::path to = fs::weakly_canonical(fs::absolute(stage), ec);
  // An empty stage path is refused as well, before remove_all could act on it.
  if (ec || stage.empty() || is_within(from, to) || is_within(to, from))
    return platform::Error{"the staging folder " + stage.string() + " overlaps " + source.string()};
  fs::remove_all(stage, ec);
  if (ec) return platform::Error{"cannot clear " + stage.string() + ": " + ec.message()};
  // create_directories also returns false when the folder already exists without error, so only a
  // set ec means failure.
  if (!fs::create_directories(stage, ec) && ec)
    return platform::Error{"cannot create " + stage.string() + ": " + ec.message()};
  // A missing source leaves an empty stage and still succeeds.
  if (!fs::is_directory(source, ec)) return platform::ok();

  for (fs::recursive_directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    const fs::path relative = it->path().lexically_relative(source);
    const fs::path target = stage / relative;
    std::ifstream in(it->path(), std::ios::binary);
    if (!in) return platform::Error{"cannot read " + it->path().string()};
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (is_text(relative.generic_string()))
      content = replace_all(std::move(content), ORIGIN_PLACEHOLDER, origin);
    // Any error here is reported together with the write check below.
    fs::create_directories(target.parent_path(), ec);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    if (ec || !out) return platform::Error{"cannot write " + target.string()};
  }
  // An iteration error ends the loop with ec set and is reported here.
  if (ec) return platform::Error{"cannot list " + source.string() + ": " + ec.message()};
  return platform::ok();
}

}  // namespace asset_table
