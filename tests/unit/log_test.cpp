/*
 * Tests the process-wide log and the whole-line appender. Each log case runs its calls inside
 * EXPECT_EXIT's child process, so every case fills the slot afresh and the parent's slot stays
 * empty. The parent then reads the file the child left. The child matches its stderr against a
 * pattern, and the parent checks the file's exact content. The last case swaps the writer for
 * write_into_room, which holds a byte budget in room_left, to act out a disk that fills up partway
 * through a line.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "lib/append_whole.hpp"
#include "lib/log.hpp"
#include "test_support.hpp"

namespace shell {
namespace {

// The log slot is process-wide and filled once: every case runs in a child.
class Log : public ::testing::Test {
 protected:
  // The log sits under the data folder given to make_shell_app, two levels deep plus the
  // identifier folder. A case that reads it back therefore shows that the missing parent folders
  // get made.
  std::filesystem::path log_file() const {
    return dir.path() / "deep" / "er" / testing::TEST_IDENTIFIER / "vq-desktop.log";
  }
  testing::TempDir dir;
  platform::fake::FakeApp fx = testing::make_shell_app(dir.path() / "deep" / "er");
};

TEST_F(Log, LinesBeforeTheSlotIsFilledAreLostButStillPrinted) {
  // The stderr pattern needs both the first early line and the last line, so print_and_log prints
  // whether or not the slot is filled. The file below holds only what came after set_app_handle.
  EXPECT_EXIT(
      {
        print_and_log("[vq-desktop] early");
        append_log("[vq-desktop] early too");
        set_app_handle(fx.app);
        append_log("[vq-desktop] first\nwith a line feed");
        print_and_log("[vq-desktop] a\r\n[vq-desktop] forged\x1b[2J\x7f\u0085 end");
        print_and_log("[vq-desktop] printed");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "\\[vq-desktop\\] early\n(.|\n)*\\[vq-desktop\\] printed\n");
  // One call, one line: what a value carries cannot start a line of its own.
  EXPECT_EQ(testing::read_file(log_file()),
            "[vq-desktop] first\\nwith a line feed\n"
            "[vq-desktop] a\\r\\n[vq-desktop] forged\\x1B[2J\\x7F\\u0085 end\n"
            "[vq-desktop] printed\n");
}

TEST_F(Log, ASecondFillIsIgnored) {
  testing::TempDir other;
  auto second = testing::make_shell_app(other.path());
  EXPECT_EXIT(
      {
        set_app_handle(fx.app);
        set_app_handle(second.app);
        append_log("[vq-desktop] line");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // Only the first handle counts: the line lands under fx's folder, and the second app's folder
  // never gets an identifier folder.
  EXPECT_EQ(testing::read_file(log_file()), "[vq-desktop] line\n");
  EXPECT_FALSE(std::filesystem::exists(other.path() / testing::TEST_IDENTIFIER));
}

TEST_F(Log, ADataDirectoryThatCannotBeMadeIsIgnored) {
  // A file where the folder should be stops root as well as anyone.
  testing::write_file(dir.path() / "deep", "not a folder");
  // Exit code 0 shows the failed folder creation neither aborts nor throws; the line is simply
  // dropped.
  EXPECT_EXIT(
      {
        set_app_handle(fx.app);
        append_log("[vq-desktop] lost");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // The blocking file keeps its content, so nothing was written or truncated through it.
  EXPECT_EQ(testing::read_file(dir.path() / "deep"), "not a folder");
}

TEST_F(Log, LinesFromManyThreadsNeverInterleave) {
  constexpr int THREADS = 8, LINES = 200;
  // There are 8 threads of 200 lines each, 1600 lines in all, each over 200 characters long, all
  // racing for the same file.
  EXPECT_EXIT(
      {
        set_app_handle(fx.app);
        std::vector<std::thread> writers;
        for (int t = 0; t < THREADS; ++t)
          writers.emplace_back([t] {
            const std::string line = "[vq-desktop] thread " + std::to_string(t) + " " +
                                     std::string(200, static_cast<char>('a' + t));
            for (int n = 0; n < LINES; ++n) append_log(line);
          });
        for (auto& w : writers) w.join();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  auto written = testing::lines_of(testing::read_file(log_file()));
  // The count has to match exactly: a torn line would split or merge lines and change it.
  ASSERT_EQ(written.size(), static_cast<std::size_t>(THREADS * LINES));
  for (const auto& line : written) {
    // The fill letter names the thread: with 'c' the line must read "[vq-desktop] thread 2 " and
    // then 200 c's, so any mix of two threads fails.
    const char letter = line.back();
    EXPECT_EQ(line, "[vq-desktop] thread " + std::to_string(letter - 'a') + " " +
                        std::string(200, letter));
  }
}

// --- a full disk ---------------------------------------------------------------

// What the stand-in disk still takes; a write beyond it stops short, as
// one on a full disk does.
std::size_t room_left = 0;

// Acts as a full disk: once room_left reaches 0 it fails with ENOSPC, and before that it writes at
// most room_left bytes and charges what it wrote.
ssize_t write_into_room(int fd, const void* data, std::size_t size) {
  if (room_left == 0) {
    errno = ENOSPC;
    return -1;
  }
  const ssize_t written = ::write(fd, data, std::min(size, room_left));
  if (written > 0) room_left -= static_cast<std::size_t>(written);
  return written;
}

// Budgets against the 37-byte line: 1000 fits, 9 writes a part, 36 stops just before the line
// feed, and 0 writes nothing.
TEST(AppendWhole, ALineIsWrittenWholeOrNotAtAllAndTheNextStartsItsOwn) {
  struct Case {
    const char* what;
    std::size_t room;
    bool whole;
  };
  const Case cases[] = {
      {"room for all of it", 1000, true},
      {"room for a part", 9, false},
      {"room for all but its line feed", 36, false},
      {"no room at all", 0, false},
  };
  const std::string line = "[vq-desktop] a line that may not fit\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const auto path = dir.path() / "vq-desktop.log";
    testing::write_file(path, "[vq-desktop] before\n");
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // room_left is global, so each case sets it again before the write it limits.
    room_left = c.room;
    EXPECT_EQ(append_whole(fd, line, write_into_room), c.whole);
    // Space again: the next line is written on its own.
    EXPECT_TRUE(append_whole(fd, "[vq-desktop] after\n"));
    ::close(fd);
    // The expected file has nothing of a partial line, so append_whole must take back whatever
    // bytes got in. Otherwise the following line would be glued onto the fragment.
    EXPECT_EQ(testing::read_file(path),
              "[vq-desktop] before\n" + (c.whole ? line : "") + "[vq-desktop] after\n");
  }
}

}  // namespace
}  // namespace shell
