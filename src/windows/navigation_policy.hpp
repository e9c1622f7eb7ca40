#pragma once

#include <string_view>

#include "platform/core/app.hpp"

namespace shell {

// Where a document that the main window's top frame is about to show goes.
enum class MainNavigation {
  follow,        // shown in the window
  open_outside,  // handed to the URL opener; the window stays
  stay,          // nowhere; the window stays
};

// Whether a path of the web application's origin is one of the public site's
// that the page script's navigation guard keeps out of the window.
bool is_guarded_public_path(std::string_view path);

// The shell's own loads, server redirects, reloads and history moves are
// followed: a sign-in that passes through another origin's identity provider
// keeps working. What a page starts (a link, a form, a script) is followed
// to the web application, except to its guarded public paths, and within
// the origin of the document shown; to any other origin it goes outside.
MainNavigation decide_main_navigation(const platform::Navigation& navigation);

// The main window's navigation handler: decide_main_navigation, with the URL
// opener's rules (web and mail schemes, one launch per user action) for what
// goes outside.
platform::NavigationResponse handle_main_navigation(platform::App& app,
                                                    const platform::Navigation& navigation);

}  // namespace shell
