#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/managed_state.hpp"
#include "platform/core/app.hpp"
#include "platform/url/url.hpp"

namespace shell {

inline constexpr char WINDOW_TITLE[] = "Quorvanta E-Invoice";
inline constexpr char MAIN_USER_AGENT[] =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/17.0 Safari/605.1.15 QuorvantaEinvoiceDesktop/1.0.9";

platform::WindowOptions splash_window_options();
platform::WindowOptions main_window_options(const platform::url::Url& first_url,
                                            const platform::AppHandle& app,
                                            const PageLoadedFlag& page_loaded);

// Whether a new window for `host` may open as the web view would: a
// subdomain of the maker's domain at any depth (not the bare domain),
// "localhost" or "127.0.0.1", in any ASCII letter case.
bool is_own_new_window_host(std::string_view host, std::string_view maker_domain);

// The main window's answer to a page's request for a new window: web pages
// (http, https) of its own hosts and of the local machine may open; any
// other URL goes to the URL opener, whose rules refuse schemes other than
// web and mail, and no window opens.
platform::NewWindowResponse handle_new_window(platform::App& app, const std::string& url);

// Builds, shows and focuses the splash, and records SplashStart.
platform::Result<platform::Window> build_splash_window(platform::App& app);

// Builds the main window hidden on its first URL.
platform::Result<platform::Window> build_main_window(platform::App& app,
                                                     const platform::url::Url& first_url,
                                                     const PageLoadedFlag& page_loaded);

// True when one monitor holds at least 120 px of the window's width and 40 px
// of its height (physical pixels), monitor by monitor.
bool is_on_screen(platform::PhysicalPosition position, platform::PhysicalSize size,
                  const std::vector<platform::Monitor>& monitors);

// Centres a main window that was restored where no monitor shows it.
void recenter_if_off_screen(const platform::Window& window);

}  // namespace shell
