/*
 * Runs the queue against a private GLib context that the test thread iterates itself, so jobs run
 * only when a test turns the loop. The tests post jobs that record into local variables, then use
 * run_until to wait for an outcome or a non-blocking loop to see what is due now. Jobs capture
 * those locals by reference, so the locals must outlive the turns that run them.
 */
#include "shell/main_thread_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace vexan::shell {
namespace {

class MainThreadQueueTest : public ::testing::Test {
 protected:
  // A fresh context for each test keeps sources of other tests and of the default context out of
  // its turns.
  GMainContext* context = g_main_context_new();
  ~MainThreadQueueTest() override { g_main_context_unref(context); }

  // A turn may block until a source is ready. The cap counts turns, so a loop that keeps waking
  // without reaching the goal ends in a failed expectation.
  void run_until(const std::function<bool()>& done) {
    for (int i = 0; i < 100000 && !done(); ++i) g_main_context_iteration(context, TRUE);
  }
};

TEST_F(MainThreadQueueTest, JobsFromOneThreadRunInOrderOnTheContextThread) {
  MainThreadQueue queue(context);
  std::vector<int> seen;
  const std::thread::id main_thread = std::this_thread::get_id();
  bool all_on_main = true;
  std::thread worker([&] {
    // A progress event and then the answer of the same command.
    for (int i = 0; i < 1000; ++i) {
      queue.post([&, i] {
        all_on_main = all_on_main && std::this_thread::get_id() == main_thread;
        seen.push_back(i);
      });
    }
  });
  // All 1000 jobs are queued before the loop first turns. With a BATCH of 64 they take 16 drains,
  // 15 full ones and one of 40, so the order is checked across batches too.
  worker.join();
  run_until([&] { return seen.size() == 1000; });
  ASSERT_EQ(seen.size(), 1000u);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(seen[i], i);
  EXPECT_TRUE(all_on_main);
}

TEST_F(MainThreadQueueTest, AJobThatThrowsDoesNotStopTheOthers) {
  MainThreadQueue queue(context);
  int ran = 0;
  // drain catches this and goes on to the next job of the same batch.
  queue.post([] { throw std::runtime_error("broken job"); });
  queue.post([&] { ++ran; });
  run_until([&] { return ran == 1; });
  EXPECT_EQ(ran, 1);
}

TEST_F(MainThreadQueueTest, JobsPostedWhileDrainingStillRun) {
  MainThreadQueue queue(context);
  std::vector<int> seen;
  queue.post([&] {
    seen.push_back(1);
    // drain does not hold the mutex while a job runs, so post can lock it from here. The new job
    // goes behind the one already waiting, hence 1, 2, 3.
    queue.post([&] { seen.push_back(3); });
  });
  queue.post([&] { seen.push_back(2); });
  run_until([&] { return seen.size() == 3; });
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST_F(MainThreadQueueTest, ALongQueueLetsOtherSourcesRunBetweenBatches) {
  MainThreadQueue queue(context);
  std::vector<int> seen;
  // Three full batches and 5 jobs more, 197 in all, so drain has to reschedule itself three times.
  constexpr int COUNT = static_cast<int>(MainThreadQueue::BATCH) * 3 + 5;
  for (int i = 0; i < COUNT; ++i) queue.post([&, i] { seen.push_back(i); });
  // Another source of the loop, as a redraw or an input event would be.
  bool other_ran = false;
  GSource* other = g_idle_source_new();
  // The same priority as the queue's own source, so neither can starve the other.
  g_source_set_priority(other, G_PRIORITY_DEFAULT_IDLE);
  g_source_set_callback(
      other,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &other_ran, nullptr);
  g_source_attach(other, context);
  g_source_unref(other);

  run_until([&] { return other_ran; });
  // Jobs must still be waiting when the other source has run; otherwise the queue emptied itself
  // in one go.
  EXPECT_LT(seen.size(), static_cast<std::size_t>(COUNT));
  run_until([&] { return seen.size() == static_cast<std::size_t>(COUNT); });
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(COUNT));
  for (int i = 0; i < COUNT; ++i) EXPECT_EQ(seen[i], i);
}

// Runs what is due now, without waiting for anything.
void run_due(GMainContext* context) {
  while (g_main_context_iteration(context, FALSE)) {
  }
}

TEST_F(MainThreadQueueTest, AHeldJobWaitsForItsHold) {
  MainThreadQueue queue(context);
  std::vector<int> seen;
  const auto posted = std::chrono::steady_clock::now();
  queue.post_held([&] { seen.push_back(1); }, std::chrono::milliseconds(200));
  // This does not restart the timer: schedule returns when a held drain is already pending, and
  // both jobs run in that one drain.
  queue.post_held([&] { seen.push_back(2); }, std::chrono::milliseconds(200));
  run_due(context);
  EXPECT_TRUE(seen.empty());
  run_until([&] { return seen.size() == 2; });
  EXPECT_GE(std::chrono::steady_clock::now() - posted, std::chrono::milliseconds(200));
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST_F(MainThreadQueueTest, ADueJobEndsTheHoldAndKeepsTheOrder) {
  struct Case {
    const char* what;
    bool held_first;
  } const cases[] = {{"an answer behind held events", true},
                     {"held events behind an answer", false}};
  for (const Case& c : cases) {
    MainThreadQueue queue(context);
    std::vector<int> seen;
    const auto held = [&](int i) {
      // An hour cannot pass within the test, so a job that run_due reaches was not waiting for its
      // hold.
      queue.post_held([&, i] { seen.push_back(i); }, std::chrono::hours(1));
    };
    const auto due = [&](int i) { queue.post([&, i] { seen.push_back(i); }); };
    if (c.held_first) {
      held(1);
      held(2);
      // post replaces the one-hour timer with an idle source, and 1 and 2 run ahead of 3 in the
      // same drain.
      due(3);
    } else {
      due(1);
      // A drain is already due at once, and a later hold does not postpone it.
      held(2);
      held(3);
    }
    run_due(context);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3})) << c.what;
  }
}

TEST_F(MainThreadQueueTest, PendingJobsAreDroppedWithTheQueue) {
  int ran = 0;
  {
    MainThreadQueue queue(context);
    queue.post([&] { ++ran; });
  }
  // The drain source carries a pointer to the queue, so the destructor has to remove it; left in
  // the context, it would run here on a dead object.
  while (g_main_context_iteration(context, FALSE)) {
  }
  EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace vexan::shell
