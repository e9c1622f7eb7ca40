/*
 * Chooses the main window's first URL. A deep link is taken first: the pending one if any,
 * otherwise the first current one that maps to a path. It is joined onto QUORVANTA_WEB_URL and
 * kept only if the result stays on that origin. Failing that, the saved last-session page is used
 * if it shares the origin and is not a public page; failing that, the sign-in page. Only these two
 * fallback choices are logged.
 */
#include "windows/first_page.hpp"

#include "context/build_config.hpp"
#include "deep_link/current_deep_links.hpp"
#include "deep_link/deep_link.hpp"
#include "lib/log.hpp"
#include "lib/text.hpp"
#include "platform/base/panic.hpp"
#include "windows/last_session.hpp"

namespace shell {
namespace {

using platform::url::Url;

// The first current link of the application's scheme that maps to a path.
std::optional<std::string> current_deep_link_path(const platform::App& app) {
  // A link that fails to parse or has no path mapping is skipped, so a later link can still be
  // chosen.
  auto links = current_deep_links(app);
  if (!links) return std::nullopt;
  for (const auto& link : *links) {
    auto url = Url::parse(link);
    if (!url) continue;
    if (auto path = deep_link_to_path(*url)) return path;
  }
  return std::nullopt;
}

// The path joined onto the web application's URL. A path such as "//en/x"
// resolves to another host; only the web application's own origin is taken.
std::optional<std::string> deep_link_page(const std::string& path) {
  auto base = Url::parse(build_config::QUORVANTA_WEB_URL);
  if (!base) return std::nullopt;
  // The path is parsed relative to the base: "/en/invoices" resolves onto the web application's
  // host, but "//other.example/x" resolves to another host, fails the origin test and gives none.
  // An opaque base origin is refused outright.
  auto resolved = Url::parse(path, &*base);
  if (!resolved || base->origin().opaque || resolved->origin() != base->origin())
    return std::nullopt;
  return resolved->href();
}

// Compares scheme, whether a host is present, hostname, and port as port_or_default gives it, each
// on its own. A saved URL whose port differs in that value is refused.
bool same_origin_by_parts(const Url& saved, const Url& web) {
  if (saved.scheme() != web.scheme()) return false;
  if (saved.has_host() != web.has_host()) return false;
  if (saved.has_host() && saved.hostname() != web.hostname()) return false;
  return saved.port_or_default() == web.port_or_default();
}

std::optional<std::string> last_session_page(const platform::App& app) {
  auto path = session_file_path(app);
  if (!path) return std::nullopt;
  auto content = read_text_file(*path);
  if (!content) return std::nullopt;
  // Trimming lets a trailing newline in the file pass. A file that is empty or holds only
  // whitespace gives none.
  std::string text(trim_whitespace(*content));
  if (text.empty()) return std::nullopt;
  auto saved = Url::parse(text);
  auto web = Url::parse(build_config::QUORVANTA_WEB_URL);
  if (!saved || !web || !same_origin_by_parts(*saved, *web)) return std::nullopt;
  if (is_marketing_page(text)) return std::nullopt;
  return text;
}

}  // namespace

std::string sign_in_url() { return std::string(build_config::QUORVANTA_WEB_URL) + "/en/sign-in"; }

Url resolve_initial_url(platform::App& app) {
  std::optional<std::string> chosen;
  auto path = take_pending_deep_link(app);
  if (!path) path = current_deep_link_path(app);
  // An off-origin deep link leaves chosen empty, so it falls through to the session page or
  // sign-in rather than being loaded.
  if (path) chosen = deep_link_page(*path);

  if (!chosen) {
    chosen = last_session_page(app);
    if (!chosen) chosen = sign_in_url();
    append_log("[vq-desktop] Initial URL resolved: " + *chosen);
  }

  // Re-parses whatever was chosen. If that fails, sign-in is parsed again, and a failure there
  // means the build-time URL itself is invalid, which panics.
  if (auto url = Url::parse(*chosen)) return std::move(url).value();
  auto sign_in = Url::parse(sign_in_url());
  if (!sign_in)
    platform::panic("QUORVANTA_WEB_URL build-time constant must be a valid URL: " +
                    sign_in.error().message);
  return std::move(sign_in).value();
}

}  // namespace shell
