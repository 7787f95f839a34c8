#pragma once

#include <cstddef>
#include <cstdint>

#include "core/device/transport.h"
#include "testing/sim_player.h"

namespace vexan::testing {

// The in-memory door to a SimPlayer: every Transport call goes straight to the model.
class SimTransport final : public core::Transport {
 public:
  explicit SimTransport(SimPlayer& player) : player_(player), plug_count_(player.plug_count()) {}

  core::Status control_out(ControlSetup setup, ByteView data) override {
    return player_.control_out(setup, data);
  }
  core::Result<Bytes> control_in(ControlSetup setup) override { return player_.control_in(setup); }
  core::Status bulk_out(std::uint8_t /*endpoint*/, ByteView data) override {
    return player_.bulk_out(data);
  }
  core::Result<Bytes> bulk_in(std::uint8_t /*endpoint*/, std::size_t length) override {
    return player_.bulk_in(length);
  }
  core::Status reset() override { return player_.reset(); }
  core::Result<std::optional<Bytes>> bulk_in_briefly(std::size_t length) override {
    return player_.bulk_in_briefly(length);
  }
  // Hears of an unplug at once, as a hotplug notice would tell it.
  bool device_gone() const override {
    return !player_.plugged_in() || player_.plug_count() != plug_count_;
  }

 private:
  SimPlayer& player_;
  const std::uint64_t plug_count_;
};

}  // namespace vexan::testing
