#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/acl/access_table.hpp"
#include "platform/base/result.hpp"

namespace platform::acl {

// Where a call comes from. The framework decides `local` by the protocol
// its embedded pages are served over; `url` is read only for other pages.
struct CallOrigin {
  bool local = false;
  std::string url;
};

// The entries of the table that let this call through, or an Error naming the
// command: "command <name> not allowed". A denied command is refused whatever
// allows it.
Result<std::vector<const Entry*>> check(const CommandAccessTable& table, std::string_view command,
                                        std::string_view window_label,
                                        std::string_view webview_label, const CallOrigin& origin);

}  // namespace platform::acl
