/*
 * Checks who holds the device lock at each moment, using an in-memory lock and a second thread
 * that tries to take it. One test follows a lease through a move, the other runs work through
 * with_transport, first without a player and then with a simulated one.
 */
#include "core/device/device_lock.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <optional>
#include <utility>

#include "testing/memory_device_lock.h"
#include "testing/sim_player.h"
#include "testing/sim_transport.h"

namespace vexan::core {
namespace {

using vexan::testing::MemoryDeviceLock;

// Whether another thread finds the lock free (a thread may not try a mutex it holds).
bool free_for_others(DeviceLock& device) {
  // The async policy forces a real second thread; a deferred call would run on this one. A lease
  // obtained here is dropped inside the lambda, so asking does not keep the lock.
  return std::async(std::launch::async, [&] { return device.try_lock().has_value(); }).get();
}

TEST(DeviceLock, ALeaseHandedOnReleasesTheLockOnceWhenTheLastHolderDropsIt) {
  MemoryDeviceLock device;
  std::optional<DeviceLease> outer;
  {
    DeviceLease first = device.lock();
    outer.emplace(std::move(first));
    EXPECT_FALSE(first.connected()) << "a lease handed on holds nothing";
  }
  // The moved-from lease has been destroyed by now. Had its destructor released the lock, the next
  // check would find it free.
  EXPECT_TRUE(outer->holds(device));
  EXPECT_FALSE(free_for_others(device)) << "still held by the lease it was handed to";
  outer.reset();
  EXPECT_TRUE(free_for_others(device));
}

TEST(DeviceLock, WorkRunsOnTheOpenPlayerAndWithoutOneIsRefused) {
  MemoryDeviceLock device;
  bool ran = false;
  const Status refused = device.with_transport([&](Transport&) -> Status {
    ran = true;
    return {};
  });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(), "设备未连接");
  EXPECT_FALSE(ran);
  EXPECT_TRUE(free_for_others(device)) << "released after the refusal";

  vexan::testing::SimPlayer player;
  // The same lock gets a player after the refusal, so the second half also shows that a refused
  // call leaves it usable.
  device.replace(std::make_unique<vexan::testing::SimTransport>(player));
  const Result<bool> answered = device.with_transport([&](Transport& transport) -> Result<bool> {
    // The lock is held for the whole of the work.
    EXPECT_FALSE(free_for_others(device));
    return transport.reset().ok();
  });
  ASSERT_TRUE(answered);
  EXPECT_TRUE(*answered);
  EXPECT_TRUE(free_for_others(device));
}

}  // namespace
}  // namespace vexan::core
