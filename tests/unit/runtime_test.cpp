/*
 * Tests a fake runtime that runs coroutine tasks and plain work in virtual time, driven only by
 * `advance` and `run_until_idle`. Tasks sleep on `sleep_for`, can await other tasks, and resume in
 * deadline order. Exceptions from tasks or work are rethrown out of the driving call, and any task
 * still waiting is destroyed together with the runtime.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/fake/fake_runtime.hpp"

namespace platform {
namespace {

using namespace std::chrono_literals;

// Records each event with the runtime's virtual time in whole milliseconds, so a test can compare
// the order and the timing of events in one vector.
struct Trace {
  fake::FakeRuntime& runtime;
  std::vector<std::string> lines{};
  void note(const std::string& what) {
    lines.push_back(std::to_string(runtime.elapsed() / 1ms) + "ms " + what);
  }
};

Task<int> answer_after(Runtime& runtime, Duration delay, int value) {
  co_await runtime.sleep_for(delay);
  co_return value;
}

// Sleeps `pace` before each of `ticks` notes, so the notes land at pace, 2×pace and so on up to
// ticks×pace.
Task<> ticker(Trace& trace, std::string name, Duration pace, int ticks) {
  for (int i = 0; i < ticks; ++i) {
    co_await trace.runtime.sleep_for(pace);
    trace.note(name);
  }
}

TEST(FakeRuntime, TasksInterleaveByTheirDeadlinesAndAwaitEachOther) {
  fake::FakeRuntime runtime;
  Trace trace{runtime};
  runtime.spawn(ticker(trace, "a", 3s, 3));
  runtime.spawn(ticker(trace, "b", 4s, 2));
  runtime.spawn([](Trace& t) -> Task<> {
    const int value = co_await answer_after(t.runtime, 5s, 42);
    t.note("answer " + std::to_string(value));
  }(trace));
  runtime.spawn([&] { trace.note("work"); });
  // Only the three coroutine tasks count as live; the plain work callable is not a task.
  EXPECT_EQ(runtime.live_tasks(), 3u);
  // Within 10 s, "a" fires at 3, 6 and 9 s, "b" at 4 and 8 s, and the awaited answer at 5 s. The
  // work entry runs first, at 0 ms.
  runtime.advance(10s);
  EXPECT_EQ(trace.lines,
            (std::vector<std::string>{"0ms work", "3000ms a", "4000ms b", "5000ms answer 42",
                                      "6000ms a", "8000ms b", "9000ms a"}));
  EXPECT_EQ(runtime.live_tasks(), 0u);
  EXPECT_EQ(runtime.pending_entries(), 0u);
  EXPECT_EQ(runtime.elapsed(), 10s);
}

TEST(FakeRuntime, AFailureInATaskOrInWorkReachesTheTest) {
  fake::FakeRuntime runtime;
  runtime.spawn([](Runtime& r) -> Task<> {
    co_await r.sleep_for(1s);
    throw std::runtime_error("task failed");
  }(runtime));
  // 500 ms does not reach the 1 s deadline, so nothing throws yet; the next 1 s crosses it.
  runtime.advance(500ms);
  EXPECT_THROW(runtime.advance(1s), std::runtime_error);
  runtime.spawn([] { throw std::runtime_error("work failed"); });
  // Plain work that throws reaches the caller of `run_until_idle` in the same way.
  EXPECT_THROW(runtime.run_until_idle(), std::runtime_error);
  EXPECT_EQ(runtime.live_tasks(), 0u);
}

TEST(FakeRuntime, WaitingTasksAreDestroyedWithTheRuntime) {
  auto alive = std::make_shared<int>(0);
  std::weak_ptr<int> watch = alive;
  {
    fake::FakeRuntime runtime;
    // The shared_ptr is moved into the coroutine frame, so `watch` expires only when that frame is
    // destroyed.
    runtime.spawn([](Runtime& r, std::shared_ptr<int> held) -> Task<> {
      co_await answer_after(r, 1h, 0);
      ++*held;
    }(runtime, std::move(alive)));
    // One second is far short of the one-hour sleep, so the task is still suspended inside
    // `answer_after`.
    runtime.advance(1s);
    EXPECT_EQ(runtime.live_tasks(), 1u);
    EXPECT_FALSE(watch.expired());
  }
  EXPECT_TRUE(watch.expired()) << "the frames of the task and of its awaited task are gone";
}

}  // namespace
}  // namespace platform
