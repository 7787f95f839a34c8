#pragma once

#include <atomic>
#include <memory>

#include "core/device/transport.h"

namespace vexan::desktop {

// The held transport as the device slot keeps it: passes every call on and remembers when
// one of them found the player gone, so the slot can let go of a dead link.
class WatchedTransport final : public core::Transport {
 public:
  explicit WatchedTransport(std::unique_ptr<core::Transport> inner) : inner_(std::move(inner)) {}

  core::Status control_out(core::ControlSetup setup, core::ByteView data) override;
  core::Result<core::Bytes> control_in(core::ControlSetup setup) override;
  core::Status bulk_out(std::uint8_t endpoint, core::ByteView data) override;
  core::Result<core::Bytes> bulk_in(std::uint8_t endpoint, std::size_t length) override;
  core::Status reset() override;
  core::Result<std::optional<core::Bytes>> bulk_in_briefly(std::size_t length) override;
  bool device_gone() const override;

 private:
  template <class R>
  R watch(R result) {
    if (!result && result.error().device_gone()) gone_ = true;
    return result;
  }

  std::unique_ptr<core::Transport> inner_;
  std::atomic<bool> gone_{false};
};

}  // namespace vexan::desktop
