#pragma once

#include <string>

#include "platform/core/context.hpp"

namespace gtk_test {

// The inline script of the embedded index page that the page's hash list
// lets run, and the policy the test app serves its pages with.
extern const char HASHED_INLINE_SCRIPT[];
extern const char TEST_POLICY[];

// A table of embedded files compressed at run time, with one corrupt stream
// ("/broken.html") and a hash for index.html's first inline script.
platform::EmbeddedAssets test_assets();

// The source expression of that hash, "'sha256-…'".
const std::string& hashed_inline_script_source();

// The application context the test app runs with.
platform::AppContext test_context(std::string identifier);

}  // namespace gtk_test
