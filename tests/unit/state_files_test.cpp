// Reading and replacing small state files: what a hostile file in the data
// folder can and cannot do, and what a replace leaves behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "platform/base/file_read.hpp"
#include "platform/base/file_replace.hpp"
#include "test_support.hpp"

namespace shell {
namespace {

using platform::read_small_file;
using platform::replace_file;

// A file that is missing, over the limit, a folder, a FIFO or a link to a device gives no content.
// An empty file gives an empty string, and a file of exactly 64 bytes is read whole. A link to a
// regular file is followed.
TEST(ReadSmallFile, OnlyASaneRegularFileHasContent) {
  testing::TempDir dir;
  const auto path = dir.path() / "state.txt";
  const std::string limit(64, 'x');
  struct Case {
    const char* name;
    std::function<void()> plant;
    std::optional<std::string> content;
  } cases[] = {
      {"missing", [] {}, std::nullopt},
      {"empty", [&] { testing::write_file(path, ""); }, ""},
      {"at the limit", [&] { testing::write_file(path, limit); }, limit},
      {"over the limit", [&] { testing::write_file(path, limit + "x"); }, std::nullopt},
      {"folder", [&] { std::filesystem::create_directory(path); }, std::nullopt},
      {"fifo", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, std::nullopt},
      {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", path); },
       std::nullopt},
      {"link to a file",
       [&] {
         testing::write_file(dir.path() / "target", "kept");
         std::filesystem::create_symlink(dir.path() / "target", path);
       },
       "kept"},
  };
  for (const auto& c : cases) {
    // Clears whatever the previous case planted; `remove_all` removes a symlink itself, not what
    // it points to.
    std::filesystem::remove_all(path);
    c.plant();
    // A FIFO with no writer would block a plain open: this returns at once.
    EXPECT_EQ(read_small_file(path, limit.size()), c.content) << c.name;
  }
}

// The file creation mask is process-wide. While one thread keeps replacing a file, the main thread
// creates 20000 files with mode 0666 under mask 022. Any momentary change of the mask would show
// up as a file whose mode is not 0644.
TEST(ReplaceFile, LeavesTheFileCreationMaskAloneWhileOtherThreadsCreateFiles) {
  testing::TempDir dir;
  // The previous mask is restored once the checks are gathered.
  const mode_t previous = ::umask(022);
  std::atomic<bool> stop{false};
  std::thread replacing([&] {
    for (int i = 0; !stop; ++i) ASSERT_TRUE(replace_file(dir.path() / "state.txt", "1"));
  });
  // Files made meanwhile get 0666 less 022, every one of them.
  int wrong = 0;
  for (int i = 0; i < 20000; ++i) {
    const auto path = dir.path() / ("made-" + std::to_string(i));
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    struct stat facts {};
    ::fstat(fd, &facts);
    ::close(fd);
    // Counts files whose permission bits differ from 0666 less 022.
    wrong += (facts.st_mode & 0777) != 0644;
  }
  stop = true;
  replacing.join();
  struct stat state {};
  ASSERT_EQ(::stat((dir.path() / "state.txt").c_str(), &state), 0);
  ::umask(previous);
  EXPECT_EQ(wrong, 0);
  // The replaced file itself follows the mask as well.
  EXPECT_EQ(state.st_mode & 0777, 0644u);
}

// Leftovers are names of the form "zoom-level.txt." plus six characters, and only those are
// removed. A suffix of another length, another base name or the target itself stays. So does a
// six-character temporary file held under an exclusive `flock`.
TEST(ReplaceFile, RemovesWhatKilledWritesOfTheSameFileLeftBehind) {
  testing::TempDir dir;
  const auto path = dir.path() / "zoom-level.txt";
  const std::vector<std::string> leftovers = {"zoom-level.txt.Ab3dE9", "zoom-level.txt.zzzzzz"};
  const std::vector<std::string> others = {"zoom-level.txt.keep", "zoom-level.txt.Ab3dE9x",
                                           "last-session.txt.Ab3dE9", "zoom-level.txt"};
  for (const auto& name : leftovers) testing::write_file(dir.path() / name, "1.2");
  for (const auto& name : others) testing::write_file(dir.path() / name, "other");
  // A write in flight holds its temporary file locked: it stays.
  const auto in_flight = dir.path() / "zoom-level.txt.Flight";
  testing::write_file(in_flight, "2");
  // `flock` takes an exclusive lock even on a descriptor opened read-only.
  int held = ::open(in_flight.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  // Runs while the lock is held, so the cleanup sees "Flight" as a write still in progress.
  ASSERT_TRUE(replace_file(path, "1.1"));
  ::close(held);
  for (const auto& name : leftovers) EXPECT_FALSE(std::filesystem::exists(dir.path() / name));
  for (const auto& name : others) EXPECT_TRUE(std::filesystem::exists(dir.path() / name)) << name;
  EXPECT_TRUE(std::filesystem::exists(in_flight));
  EXPECT_EQ(testing::read_file(path), "1.1");
}

// An empty folder, a FIFO, or a link to a file or folder at the target path is swapped for a
// regular file. A folder that holds a file makes the replace fail with "Is a directory" and is
// left intact. A link's target is never written.
TEST(ReplaceFile, ReplacesWhatAHostileFilePlantedButNeverAFolderOfFiles) {
  testing::TempDir dir;
  const auto path = dir.path() / "zoom-level.txt";
  const auto elsewhere = dir.path() / "elsewhere";
  struct Case {
    const char* name;
    std::function<void()> plant;
    bool replaced;
  } cases[] = {
      {"empty folder", [&] { std::filesystem::create_directory(path); }, true},
      {"fifo", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, true},
      {"link to a file elsewhere",
       [&] { std::filesystem::create_symlink(elsewhere / "kept", path); }, true},
      {"link to a folder", [&] { std::filesystem::create_directory_symlink(elsewhere, path); },
       true},
      {"folder with a file",
       [&] {
         std::filesystem::create_directory(path);
         testing::write_file(path / "kept", "mine");
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets the target and the "elsewhere" folder with its "theirs" file before each case.
    std::filesystem::remove_all(path);
    std::filesystem::remove_all(elsewhere);
    std::filesystem::create_directory(elsewhere);
    testing::write_file(elsewhere / "kept", "theirs");
    c.plant();
    auto written = replace_file(path, "1.5");
    EXPECT_EQ(written.ok(), c.replaced);
    if (c.replaced) {
      // `symlink_status` does not follow links, so a link left in place would fail this check.
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
      EXPECT_EQ(testing::read_file(path), "1.5");
    } else {
      EXPECT_EQ(written.error().message, "Is a directory");
      EXPECT_EQ(testing::read_file(path / "kept"), "mine");
    }
    // A link is replaced, never followed.
    EXPECT_EQ(testing::read_file(elsewhere / "kept"), "theirs");
    // No temporary file stays behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
      ++entries;
    // Two entries: the target path and "elsewhere"; a third would be a temporary file left behind.
    EXPECT_EQ(entries, 2);
  }
}

TEST(ReplaceFile, WritersOfOneFileInParallelAllSucceed) {
  // Each writer's cleaning must never take another writer's file in flight.
  testing::TempDir dir;
  const auto path = dir.path() / "state.txt";
  std::vector<std::thread> writers;
  std::atomic<int> failed{0};
  // Four threads each write 200 times to the same path.
  for (int w = 0; w < 4; ++w)
    writers.emplace_back([&, w] {
      for (int i = 0; i < 200; ++i)
        if (!replace_file(path, std::to_string(w))) ++failed;
    });
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(failed, 0);
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
    ++entries;
  // Only the final file remains; no temporary file outlives its writer.
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace shell
