/*
 * Decides which pages of the web application count as its last session and passes them to
 * replace_state_file as last-session.txt in the app data directory. save_last_session filters each
 * finished page's URL before writing. is_marketing_page classifies public pages by their first two
 * path segments, and first_page uses the same test when it reads the file back. Both functions
 * split paths through path_segments.
 */
#include "windows/last_session.hpp"

#include <array>
#include <vector>

#include "lib/state_file.hpp"
#include "platform/url/url.hpp"
#include "windows/web_app.hpp"

namespace shell {
namespace {

// Second path segments that mark a public page when they match exactly; PUBLIC_PAGE_PREFIXES
// catches whole families by how the segment starts.
constexpr std::array<std::string_view, 19> PUBLIC_PAGE_NAMES = {"marketing",
                                                                "e-invoicing-landing",
                                                                "pint-ae-guide",
                                                                "accredited-asp-partners",
                                                                "free-zone-e-invoicing-uae",
                                                                "white-label-e-invoicing-uae",
                                                                "consultancies",
                                                                "download",
                                                                "blog",
                                                                "contact",
                                                                "pricing",
                                                                "vs",
                                                                "tools",
                                                                "integrations",
                                                                "erp",
                                                                "documentation",
                                                                "privacy",
                                                                "terms",
                                                                "support"};
constexpr std::array<std::string_view, 2> PUBLIC_PAGE_PREFIXES = {"e-invoicing-",
                                                                  "uae-e-invoicing-"};

// Only lowercase "en" and "ar" are locales, so "/EN/blog" is not treated as public.
bool is_locale(std::string_view segment) { return segment == "en" || segment == "ar"; }

std::string_view strip_trailing_slashes(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return path;
}

// The segments of a path without its leading and trailing "/"; empty ones
// count, and an empty rest is one empty segment.
std::vector<std::string_view> path_segments(std::string_view path) {
  // "/en/blog/" gives ["en", "blog"], "/" gives [""], and "/en//x" gives ["en", "", "x"]. The
  // result always has at least one element, which is why is_marketing_page reads segments[0]
  // without checking the size.
  path = strip_trailing_slashes(path);
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  std::vector<std::string_view> segments;
  for (;;) {
    auto slash = path.find('/');
    segments.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) return segments;
    path.remove_prefix(slash + 1);
  }
}

}  // namespace

std::optional<std::filesystem::path> session_file_path(const platform::App& app) {
  auto dir = app.app_data_dir();
  if (!dir) return std::nullopt;
  return *dir / "last-session.txt";
}

bool is_marketing_page(std::string_view url) {
  auto parsed = platform::url::Url::parse(url);
  // An unparseable URL is not public.
  if (!parsed) return false;
  const std::string pathname = parsed->pathname();
  auto segments = path_segments(pathname);
  // "/dashboard" is false because its first segment is not a locale. "/en" and "/en/" give one
  // segment, a locale home, which counts as public.
  if (!is_locale(segments[0])) return false;
  if (segments.size() < 2) return true;
  const auto second = segments[1];
  // "/en/blog/post" is public, but "/en/blogs" is not, because names must match exactly.
  // "/ar/e-invoicing-dubai" is public through its prefix.
  for (auto name : PUBLIC_PAGE_NAMES)
    if (second == name) return true;
  for (auto prefix : PUBLIC_PAGE_PREFIXES)
    if (second.starts_with(prefix)) return true;
  return false;
}

void save_last_session(const platform::App& app, std::string_view url) {
  auto parsed = platform::url::Url::parse(url);
  // A page of another origin (a redirect showed it) never takes the place
  // of the application's last page.
  if (!parsed || !is_web_app_url(*parsed)) return;
  const std::string pathname = parsed->pathname();
  const auto path = strip_trailing_slashes(pathname);
  // Skips the root and the locale homes in all their slash forms, since "/en///" strips to "/en".
  // "/EN" does not match and goes on to the next checks.
  if (path.empty() || path == "/en" || path == "/ar") return;
  auto segments = path_segments(path);
  // Only the second segment is compared, so "/en/sign-in/callback" is skipped as well.
  if (segments.size() >= 2 && is_locale(segments[0]) &&
      (segments[1] == "sign-in" || segments[1] == "sign-up"))
    return;
  // The full URL is parsed again here, and any public page is never saved.
  if (is_marketing_page(url)) return;
  auto file = session_file_path(app);
  if (!file) return;
  (void)replace_state_file(*file, url);
}

}  // namespace shell
