#pragma once

#include <chrono>
#include <string>

#include "lib/managed_state.hpp"
#include "platform/core/app.hpp"

namespace shell {

inline constexpr std::chrono::milliseconds MIN_SPLASH_TIME{600};

void handle_main_page_load(const platform::AppHandle& app, const PageLoadedFlag& page_loaded,
                           platform::PageLoadEvent kind, const std::string& url);

// Logs how the main page comes back after its web process ended.
void handle_main_web_process_end(platform::WebProcessEnd end, platform::PageRecovery recovery);

// Closes the splash, then shows and focuses the main window.
void swap_splash_for_main(platform::App& app);

// Sleeps `delay`, then swaps.
platform::Task<> run_delayed_splash_swap(platform::AppHandle app, platform::Duration delay);

// The network-online listener's body: reloads a main page that never loaded,
// unless its document has arrived and is only still loading.
void reload_main_if_not_loaded(platform::App& app, const PageLoadedFlag& page_loaded);

}  // namespace shell
