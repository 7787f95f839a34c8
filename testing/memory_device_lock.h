#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "core/device/device_lock.h"
#include "core/device/transport.h"
#include "core/device/unit_walk_cache.h"
#include "core/time.h"

namespace vexan::testing {

// The device lock with no command layer behind it: one mutex around the open player (or
// none), with walks that stay fresh only once it is asked to keep them. Serves tests, fuzz
// targets, benchmarks and the simulated share. A lease is dropped on the thread that took it, as a
// mutex wants.
class MemoryDeviceLock final : public core::DeviceLock {
 public:
  MemoryDeviceLock() = default;
  explicit MemoryDeviceLock(std::unique_ptr<core::Transport> transport)
      : transport_(std::move(transport)) {}

  core::DeviceLease lock() override {
    mutex_.lock();
    return lease();
  }
  std::optional<core::DeviceLease> try_lock() override {
    if (!mutex_.try_lock()) return std::nullopt;
    return lease();
  }
  core::UnitWalkCache& walks() override { return *walks_; }
  // From now on the units' walks are kept, as the command layer's device state keeps them.
  // Before anyone takes the lock.
  void keep_walks(const core::MonotonicClock& clock) {
    walks_ = std::make_unique<core::UnitWalkCache>(clock);
  }

  // Opens or closes the player under the lock.
  void replace(std::unique_ptr<core::Transport> transport) {
    const std::lock_guard held(mutex_);
    transport_ = std::move(transport);
  }

 private:
  core::Transport* held_transport() const override { return transport_.get(); }
  void unlock() override { mutex_.unlock(); }

  std::mutex mutex_;
  std::unique_ptr<core::Transport> transport_;
  std::unique_ptr<core::UnitWalkCache> walks_ = std::make_unique<core::UnitWalkCache>(
      core::steady_clock(), std::chrono::steady_clock::duration::zero());
};

}  // namespace vexan::testing
