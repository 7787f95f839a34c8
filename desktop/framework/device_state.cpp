#include "desktop/framework/device_state.h"

#include <cassert>
#include <utility>

#include "core/log.h"
#include "desktop/framework/watched_transport.h"

namespace vexan::desktop {

DeviceState::DeviceState(const core::MonotonicClock& clock) : walks_(clock) {}

core::DeviceLease DeviceState::lock() {
  lock_.lock();
  drop_if_gone();
  return lease();
}

std::optional<core::DeviceLease> DeviceState::try_lock() {
  if (!lock_.try_lock()) return std::nullopt;
  drop_if_gone();
  return lease();
}

std::uint64_t DeviceState::lock_queue() const {
  return lock_.queued();
}

core::Transport* DeviceState::held_transport() const {
  return transport_.get();
}

void DeviceState::unlock() {
  drop_if_gone();
  lock_.unlock();
}

std::unique_ptr<core::Transport> DeviceState::exchange_transport(
    const core::DeviceLease& held, std::unique_ptr<core::Transport> transport,
    std::optional<core::UsbDeviceDescription> device) {
  assert(held.holds(*this));
  (void)held;
  if (transport) {
    // Another player's walks say nothing of this one.
    if (!device || device != walked_device_) walks_.clear();
    walked_device_ = device;
    transport = std::make_unique<WatchedTransport>(std::move(transport));
  }
  device_ = transport ? std::move(device) : std::nullopt;
  return std::exchange(transport_, std::move(transport));
}

std::optional<core::UsbDeviceDescription> DeviceState::held_device(
    const core::DeviceLease& held) const {
  assert(held.holds(*this));
  (void)held;
  return transport_ ? device_ : std::nullopt;
}

void DeviceState::drop_if_gone() {
  if (transport_ == nullptr || !transport_->device_gone()) return;
  core::log::get("vexan_desktop::commands")->warn("player left the bus; connection closed");
  // Closing a link whose device is gone only frees the handle.
  transport_.reset();
  device_.reset();
  walks_.clear();
  if (on_player_gone_) on_player_gone_();
}

void DeviceState::on_player_gone(std::function<void()> callback) {
  on_player_gone_ = std::move(callback);
}

void DeviceState::close_device() {
  const core::DeviceLease held = lock();
  // Closed while the lock is held, so no command can still be using it.
  exchange_transport(held, nullptr).reset();
  // Before the lock goes, so that a listing queued behind the close never answers from it.
  walks_.clear();
}

}  // namespace vexan::desktop
