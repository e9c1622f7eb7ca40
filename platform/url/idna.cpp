#include "platform/url/idna.hpp"

#include <unicode/uidna.h>

#include <cstdint>
#include <limits>
#include <memory>

namespace platform::url::detail {

namespace {

// UTS #46 processing as the domain parser asks for it: CheckBidi and
// CheckJoiners on, nontransitional. ICU implements UTS #46 itself, where
// libidn2 adds IDNA2008's rules (it refuses symbols such as U+2615 and
// hyphens in the third and fourth place, which the URL Standard accepts).
// The object is immutable and shared by every thread.
const UIDNA* uts46() {
  static const std::unique_ptr<UIDNA, decltype(&uidna_close)> instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* idna = uidna_openUTS46(
        UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &status);
    return std::unique_ptr<UIDNA, decltype(&uidna_close)>(U_SUCCESS(status) ? idna : nullptr,
                                                          &uidna_close);
  }();
  return instance.get();
}

// ICU always reports these; they are errors only with CheckHyphens or
// VerifyDnsLength, which are off.
constexpr std::uint32_t IGNORED_ERRORS =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

}  // namespace

Result<std::string> unicode_to_ascii(std::string_view domain) {
  const UIDNA* idna = uts46();
  if (!idna) return Error{"IDNA is unavailable (domain-to-ASCII)"};
  // ICU counts in int32_t.
  if (domain.size() > std::size_t(std::numeric_limits<std::int32_t>::max() / 8)) {
    return Error{"domain too long (domain-to-ASCII)"};
  }
  std::string output(domain.size() * 4 + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    int32_t length = uidna_nameToASCII_UTF8(idna, domain.data(), int32_t(domain.size()),
                                            output.data(), int32_t(output.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      output.resize(std::size_t(length));
      continue;
    }
    if (U_FAILURE(status) || (info.errors & ~IGNORED_ERRORS) != 0) {
      return Error{"invalid international domain name (domain-to-ASCII)"};
    }
    output.resize(std::size_t(length));
    return output;
  }
  return Error{"invalid international domain name (domain-to-ASCII)"};
}

}  // namespace platform::url::detail
