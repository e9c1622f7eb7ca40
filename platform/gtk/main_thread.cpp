/*
 * Lets any thread hand work to the thread marked by adopt_main_thread, through one process-wide
 * queue guarded by a mutex. run_on_main appends work and, for the first item since the last drain,
 * attaches one idle source on the default context that drains the queue. run_on_main_and_wait
 * builds on it with a waiter that wakes once the work has run or has been dropped. After
 * close_main_queue the queue is marked closed, waiting work is dropped, and work from other
 * threads is refused.
 */
#include "platform/gtk/main_thread.hpp"

#include <glib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/base/panic.hpp"
#include "platform/gtk/glib_ptr.hpp"

namespace platform::gtk {
namespace {

// A default id matches no running thread, so before adopt_main_thread every caller counts as off
// the main thread.
std::atomic<std::thread::id> main_thread_id{};

struct MainQueue {
  std::mutex mutex;
  std::deque<std::function<void()>> work;
  // True while an idle source is attached, so later pushes join its batch instead of attaching a
  // second source.
  bool scheduled = false;
  bool closed = false;
};

MainQueue& main_queue() {
  static MainQueue queue;
  return queue;
}

// Runs the work queued so far; work queued meanwhile waits for the next
// dispatch, so that the loop's own events are not starved.
gboolean drain_main_queue(gpointer) {
  return guarded([]() -> gboolean {
    auto& queue = main_queue();
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard lock(queue.mutex);
      // The batch runs outside the lock, so other threads can keep queueing while it runs.
      batch.swap(queue.work);
    }
    for (auto& work : batch) work();
    std::lock_guard lock(queue.mutex);
    // Work that arrived during the batch keeps the source alive. For example, three items run and
    // one more arrives meanwhile: the source continues and the next dispatch runs it.
    if (!queue.work.empty()) return G_SOURCE_CONTINUE;
    // Cleared under the same lock as the emptiness check, so a push in between either sees
    // scheduled still true and is drained, or schedules a new source.
    queue.scheduled = false;
    return G_SOURCE_REMOVE;
  });
}

}  // namespace

void adopt_main_thread() { main_thread_id = std::this_thread::get_id(); }

bool on_main_thread() { return main_thread_id.load() == std::this_thread::get_id(); }

void assert_main_thread(std::source_location where) {
  if (!on_main_thread()) panic("GTK used from a thread other than the main thread", where);
}

bool run_on_main(std::function<void()> work) {
  // On the main thread the work runs inline even after the queue is closed.
  if (on_main_thread()) {
    work();
    return true;
  }
  auto& queue = main_queue();
  std::lock_guard lock(queue.mutex);
  if (queue.closed) return false;
  queue.work.push_back(std::move(work));
  if (!queue.scheduled) {
    queue.scheduled = true;
    // An idle source, not g_main_context_invoke: that one runs the work on
    // the calling thread whenever the loop happens not to own the context.
    GSource* source = g_idle_source_new();
    // Raised from the idle default, so queued work competes with ordinary events instead of
    // waiting for the loop to be idle.
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, drain_main_queue, nullptr, nullptr);
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
  }
  return true;
}

bool run_on_main_and_wait(std::function<void()> work) {
  if (on_main_thread()) {
    work();
    return true;
  }
  struct Waiter {
    std::mutex mutex;
    std::condition_variable changed;
    enum class State { queued, done, dropped } state = State::queued;
    void settle(State to) {
      std::lock_guard lock(mutex);
      state = to;
      changed.notify_all();
    }
  };
  // Queued work that dies without running (the loop ended) tells the waiter.
  struct Ticket {
    std::shared_ptr<Waiter> waiter;
    std::function<void()> work;
    bool ran = false;
    ~Ticket() {
      if (!ran) waiter->settle(Waiter::State::dropped);
    }
  };
  auto waiter = std::make_shared<Waiter>();
  auto ticket = std::make_shared<Ticket>();
  ticket->waiter = waiter;
  ticket->work = std::move(work);
  // Once the local ticket is reset, the queued function holds the only reference. If it is
  // destroyed unrun, ~Ticket settles the waiter as dropped.
  bool queued = run_on_main([ticket] {
    ticket->work();
    ticket->ran = true;
    ticket->waiter->settle(Waiter::State::done);
  });
  ticket.reset();
  if (!queued) return false;
  std::unique_lock lock(waiter->mutex);
  // The predicate guards against spurious wakeups.
  waiter->changed.wait(lock, [&] { return waiter->state != Waiter::State::queued; });
  return waiter->state == Waiter::State::done;
}

void close_main_queue() {
  std::deque<std::function<void()>> dropped;
  auto& queue = main_queue();
  {
    std::lock_guard lock(queue.mutex);
    queue.closed = true;
    // The dropped work is destroyed at the end of the function, after the lock is released. For
    // run_on_main_and_wait items, this destruction is what wakes their waiters with dropped.
    dropped.swap(queue.work);
  }
}

}  // namespace platform::gtk
