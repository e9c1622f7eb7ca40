#include <gtest/gtest.h>

#include "deep_link/deep_link.hpp"
#include "test_support.hpp"

namespace shell {
namespace {

using platform::url::Url;

struct DeepLinkCase {
  const char* link;
  std::optional<std::string> path;
};

TEST(DeepLinkToPath, MapsLinksOfTheSchemeToInAppPaths) {
  const DeepLinkCase cases[] = {
      {"quorvanta-einvoice://invoices/42", "/en/invoices/42"},
      {"quorvanta-einvoice://ar/invoices/42", "/ar/invoices/42"},
      {"quorvanta-einvoice://en", "/en"},
      {"quorvanta-einvoice://ar", "/ar"},
      {"quorvanta-einvoice://", "/en"},
      {"quorvanta-einvoice:///en/settings", "/en/settings"},
      {"quorvanta-einvoice:invoices", "/en/invoices"},
      {"quorvanta-einvoice://invoices/?id=7#lines", "/en/invoices?id=7#lines"},
      {"quorvanta-einvoice://invoices?", "/en/invoices?"},
      {"quorvanta-einvoice://invoices#", "/en/invoices#"},
      {"quorvanta-einvoice://en-US/x", "/en/en-US/x"},
      {"QUORVANTA-EINVOICE://reports", "/en/reports"},
      {"quorvanta-einvoice://user:pw@reports:8080/x", "/en/reports/x"},
      {"https://app.quorvanta.example/en/x", std::nullopt},
      {"mailto:someone@quorvanta.example", std::nullopt},
  };
  for (const auto& c : cases) {
    auto url = Url::parse(c.link);
    ASSERT_TRUE(url) << c.link;
    EXPECT_EQ(deep_link_to_path(*url), c.path) << c.link;
  }
}

TEST(TakePendingDeepLink, ReturnsThePathOnceThenNone) {
  testing::TempDir dir;
  auto fx = testing::make_shell_app(dir.path());
  fx.app->try_state<PendingDeepLink>()->path = "/en/reports";
  EXPECT_EQ(take_pending_deep_link(*fx.app), "/en/reports");
  EXPECT_EQ(take_pending_deep_link(*fx.app), std::nullopt);

  auto bare = platform::fake::make_fake_app(dir.path());
  EXPECT_EQ(take_pending_deep_link(*bare.app), std::nullopt);
}

}  // namespace
}  // namespace shell
