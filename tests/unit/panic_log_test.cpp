#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "lib/panic_log.hpp"
#include "platform/base/panic.hpp"
#include "test_support.hpp"

namespace shell {
namespace {

class PanicLog : public ::testing::Test {
 protected:
  std::filesystem::path record_file() const {
    return tmp.path() / "quorvanta-einvoice-desktop-panic.log";
  }
  testing::TempDir tmp;
};

TEST_F(PanicLog, WritesTheRecordThenRunsThePreviousHook) {
  EXPECT_EXIT(
      {
        ::setenv("TMPDIR", tmp.path().c_str(), 1);
        install_panic_log();
        platform::panic("Failed to setup app: boom");
      },
      ::testing::ExitedWithCode(101),
      "panicked at .*panic_log_test.cpp:[0-9]+:[0-9]+:\nFailed to setup app: boom");
  const auto record = testing::read_file(record_file());
  EXPECT_TRUE(std::regex_match(
      record,
      std::regex("\\[epoch [0-9]{10,}\\] PANIC: panicked at [^\n]*panic_log_test.cpp:[0-9]+:"
                 "[0-9]+:\nFailed to setup app: boom\n")))
      << record;
}

TEST_F(PanicLog, RecordsAppendAndAPayloadThatIsNoTextEndsAtTheLocation) {
  testing::write_file(record_file(), "earlier\n");
  EXPECT_EXIT(
      {
        ::setenv("TMPDIR", tmp.path().c_str(), 1);
        install_panic_log();
        platform::panic_from_exception(std::make_exception_ptr(42));
      },
      ::testing::ExitedWithCode(101), "");
  const auto record = testing::read_file(record_file());
  EXPECT_TRUE(std::regex_match(
      record, std::regex("earlier\n\\[epoch [0-9]+\\] PANIC: panicked at [^\n]*:[0-9]+:[0-9]+\n")))
      << record;
}

TEST_F(PanicLog, AnUncaughtExceptionTakesTheSameRoad) {
  EXPECT_EXIT(
      {
        ::setenv("TMPDIR", tmp.path().c_str(), 1);
        install_panic_log();
        std::thread([] { throw std::runtime_error("escaped"); }).join();
      },
      ::testing::ExitedWithCode(101), "panicked at .*:\nescaped");
  EXPECT_NE(testing::read_file(record_file()).find("] PANIC: panicked at "), std::string::npos);
}

TEST_F(PanicLog, ALinkInTheTempFolderIsNotFollowedAndThePreviousHookStillRuns) {
  const auto target = tmp.path() / "elsewhere";
  std::filesystem::create_symlink(target, record_file());
  EXPECT_EXIT(
      {
        ::setenv("TMPDIR", tmp.path().c_str(), 1);
        install_panic_log();
        platform::panic("boom");
      },
      ::testing::ExitedWithCode(101), "panicked at .*:\nboom");
  EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
}  // namespace shell
