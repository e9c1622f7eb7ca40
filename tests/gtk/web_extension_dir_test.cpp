// Where a program looks for its page-API web extension.
#include <gtest/gtest.h>

#include "platform/gtk/web_extension_dir.hpp"

namespace gtk_test {
namespace {

namespace fs = std::filesystem;

TEST(WebExtensionDir, FollowsTheProgramWhereverItIsInstalled) {
  const fs::path build_tree = fs::weakly_canonical(TEST_BUILD_TREE);
  struct Case {
    fs::path program;
    fs::path expected;
  };
  const Case cases[] = {
      {"/usr/bin/prog", fs::path("/usr") / TEST_WEB_EXTENSION_INSTALL_DIR},
      {"/tmp/root/usr/bin/prog", fs::path("/tmp/root/usr") / TEST_WEB_EXTENSION_INSTALL_DIR},
      // A folder beside the build tree whose name merely begins with it.
      {build_tree.string() + "-copy/usr/bin/prog",
       fs::path(build_tree.string() + "-copy/usr") / TEST_WEB_EXTENSION_INSTALL_DIR},
      {build_tree / "src/prog", TEST_WEB_EXTENSION_BUILD_DIR},
      {build_tree / "tests/gtk/prog", TEST_WEB_EXTENSION_BUILD_DIR},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::gtk::web_extension_dir_for(c.program), c.expected) << c.program;
}

TEST(WebExtensionDir, TheBuildTreeProgramFindsItsExtension) {
  auto dir = platform::gtk::find_web_extension_dir();
  ASSERT_TRUE(dir) << dir.error().message;
  EXPECT_EQ(*dir, fs::path(TEST_WEB_EXTENSION_BUILD_DIR));
}

}  // namespace
}  // namespace gtk_test
