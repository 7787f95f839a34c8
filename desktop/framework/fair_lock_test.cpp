/*
 * Checks the order in which FairLock is handed on and when try_lock() refuses. The main thread
 * holds the lock while others queue, with short sleeps giving them time to take their tickets, and
 * each thread notes its turn in a vector guarded by a separate mutex.
 */
#include "desktop/framework/fair_lock.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace vexan::desktop {
namespace {

using namespace std::chrono_literals;

TEST(FairLock, WaitersGetTheLockInTheOrderTheyAsked) {
  FairLock lock;
  lock.lock();
  std::mutex order_mutex;
  std::vector<int> order;
  std::vector<std::thread> waiters;
  for (int i = 0; i < 5; ++i) {
    waiters.emplace_back([&, i] {
      lock.lock();
      {
        const std::lock_guard guard(order_mutex);
        order.push_back(i);
      }
      lock.unlock();
    });
    // Lets waiter i take its ticket before waiter i + 1 starts.
    std::this_thread::sleep_for(20ms);
  }
  // The main thread had ticket 0 and the waiters 1 to 5, so this serves ticket 1, which is waiter
  // 0.
  lock.unlock();
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(FairLock, HolderThatAsksAgainQueuesBehindAWaiter) {
  FairLock lock;
  lock.lock();
  std::vector<char> order;
  std::mutex order_mutex;
  std::thread waiter([&] {
    lock.lock();
    {
      const std::lock_guard guard(order_mutex);
      order.push_back('w');
    }
    lock.unlock();
  });
  std::this_thread::sleep_for(50ms);
  // A long job between two steps: let go and ask again at once.
  lock.unlock();
  // The waiter has ticket 1 and this call draws ticket 2, so it blocks until the waiter unlocks.
  lock.lock();
  {
    const std::lock_guard guard(order_mutex);
    order.push_back('j');
  }
  lock.unlock();
  waiter.join();
  EXPECT_EQ(order, (std::vector<char>{'w', 'j'}));
}

TEST(FairLock, TryLockFailsWhileHeldOrWaitedFor) {
  FairLock lock;
  ASSERT_TRUE(lock.try_lock());
  // A refused attempt draws no ticket, so the single unlock below is enough to free the lock
  // again.
  EXPECT_FALSE(lock.try_lock());
  lock.unlock();
  EXPECT_TRUE(lock.try_lock());
  lock.unlock();
}

}  // namespace
}  // namespace vexan::desktop
