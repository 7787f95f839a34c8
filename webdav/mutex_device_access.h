#pragma once

#include <memory>
#include <mutex>

#include "webdav/device_access.h"

namespace vexan::webdav {

// A DeviceAccess of its own: one mutex around an optional transport. The command layer adapts
// its DeviceState instead; this one serves tools and tests that have no command layer.
class MutexDeviceAccess final : public DeviceAccess {
 public:
  MutexDeviceAccess() = default;
  explicit MutexDeviceAccess(std::unique_ptr<core::Transport> transport)
      : transport_(std::move(transport)) {}

  std::unique_ptr<DeviceLease> lock() override {
    return std::make_unique<Lease>(std::unique_lock(mutex_), transport_.get());
  }
  std::unique_ptr<DeviceLease> try_lock() override {
    std::unique_lock held(mutex_, std::try_to_lock);
    if (!held.owns_lock()) return nullptr;
    return std::make_unique<Lease>(std::move(held), transport_.get());
  }

  // Opens or closes the player under the lock.
  void replace(std::unique_ptr<core::Transport> transport) {
    const std::lock_guard held(mutex_);
    transport_ = std::move(transport);
  }

 private:
  class Lease final : public DeviceLease {
   public:
    Lease(std::unique_lock<std::mutex> lock, core::Transport* transport)
        : lock_(std::move(lock)), transport_(transport) {}
    core::Transport* transport() const override { return transport_; }

   private:
    std::unique_lock<std::mutex> lock_;
    core::Transport* transport_;
  };

  std::mutex mutex_;
  std::unique_ptr<core::Transport> transport_;
};

}  // namespace vexan::webdav
