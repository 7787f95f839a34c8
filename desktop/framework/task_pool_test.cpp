/*
 * Checks the pool through submit, thread_count and destruction alone. Promises show from the test
 * thread that a task ran, and waits for a result stop after 5 s where a broken pool might never
 * deliver one.
 */
#include "desktop/framework/task_pool.h"

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>

#include <gtest/gtest.h>

namespace vexan::desktop {
namespace {

using namespace std::chrono_literals;

TEST(TaskPool, StartsAThreadWhenEveryThreadIsBusy) {
  TaskPool pool;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> second_ran;

  ASSERT_TRUE(pool.submit([released] { released.wait(); }));
  ASSERT_TRUE(pool.submit([&] { second_ran.set_value(); }));

  // The first task blocks; the second must not wait for it.
  EXPECT_EQ(second_ran.get_future().wait_for(5s), std::future_status::ready);
  // The first task still blocks its thread, and the second thread is well within the default 30 s
  // idle timeout, so both count.
  EXPECT_GE(pool.thread_count(), 2u);
  release.set_value();
}

TEST(TaskPool, ReusesAnIdleThread) {
  TaskPool pool;
  for (int i = 0; i < 20; ++i) {
    std::promise<void> done;
    ASSERT_TRUE(pool.submit([&] { done.set_value(); }));
    done.get_future().wait();
    // Give the worker time to become idle again.
    std::this_thread::sleep_for(1ms);
  }
  // One thread per task would leave 20 alive. Two are allowed because set_value wakes the test
  // before the worker is idle again, so the next submit may start another.
  EXPECT_LE(pool.thread_count(), 2u);
}

TEST(TaskPool, ATaskThatThrowsLeavesThePoolWorking) {
  TaskPool pool;
  ASSERT_TRUE(pool.submit([] { throw std::runtime_error("boom"); }));
  ASSERT_TRUE(pool.submit([] { throw std::bad_alloc(); }));
  // An int does not derive from std::exception, so only a catch-all handler stops it.
  ASSERT_TRUE(pool.submit([] { throw 42; }));
  std::promise<void> ran;
  ASSERT_TRUE(pool.submit([&] { ran.set_value(); }));
  EXPECT_EQ(ran.get_future().wait_for(5s), std::future_status::ready);
}

TEST(TaskPool, IdleThreadsEndAfterTheirTimeout) {
  TaskPool pool(20ms);
  std::promise<void> ran;
  ASSERT_TRUE(pool.submit([&] { ran.set_value(); }));
  ran.get_future().wait();
  // Polls up to 500 times 2 ms, about a second, for a 20 ms timeout.
  for (int i = 0; i < 500 && pool.thread_count() > 0; ++i) std::this_thread::sleep_for(2ms);
  EXPECT_EQ(pool.thread_count(), 0u);
  // And a new task still runs.
  std::promise<void> again;
  ASSERT_TRUE(pool.submit([&] { again.set_value(); }));
  EXPECT_EQ(again.get_future().wait_for(5s), std::future_status::ready);
}

TEST(TaskPool, DestructionRunsQueuedTasksToTheirEnd) {
  std::atomic<int> finished = 0;
  {
    TaskPool pool;
    for (int i = 0; i < 8; ++i) {
      ASSERT_TRUE(pool.submit([&] {
        std::this_thread::sleep_for(5ms);
        ++finished;
      }));
    }
  }
  // The inner scope has destroyed the pool by now, so all 8 increments must have happened.
  EXPECT_EQ(finished, 8);
}

}  // namespace
}  // namespace vexan::desktop
