#pragma once

// Unicode ToASCII (UTS #46) for the domain parser, by ICU.

#include <string>
#include <string_view>

#include "platform/base/result.hpp"

namespace platform::url::detail {

// https://url.spec.whatwg.org/#domain-parser-toascii with beStrict false, for
// a well-formed UTF-8 domain that is not all ASCII.
Result<std::string> unicode_to_ascii(std::string_view domain);

}  // namespace platform::url::detail
