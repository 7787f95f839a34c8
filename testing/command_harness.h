#pragma once

// In-process driving of the command layer for tests: a recording shell, a USB bus whose
// devices are simulated players, controllable clocks and a transport that can be held still
// in the middle of an exchange. Header-only, included by tests only.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/device/usb_bus.h"
#include "core/time.h"
#include "desktop/command_host.h"
#include "testing/fake_time.h"
#include "testing/sim_player.h"
#include "testing/sim_transport.h"

namespace vexan::desktop::testing {

struct Answer {
  bool ok = false;
  std::string json;
  friend bool operator==(const Answer&, const Answer&) = default;
  // How test failures show it.
  friend void PrintTo(const Answer& answer, std::ostream* out) {
    *out << (answer.ok ? "ok " : "error ") << answer.json;
  }
};

struct RecordedEvent {
  std::string name;
  std::string payload;
  friend bool operator==(const RecordedEvent&, const RecordedEvent&) = default;
};

// Records events, tray states and answers in the order they reach the shell.
class RecordingShell final : public ShellPort {
 public:
  void emit(std::string_view event, std::string json_payload) override {
    const std::lock_guard lock(mutex_);
    events_.push_back({std::string(event), json_payload});
    timeline_.push_back("event " + std::string(event) + " " + json_payload);
  }
  void set_tray_state(TrayState state) override {
    const std::lock_guard lock(mutex_);
    tray_states_.push_back(std::move(state));
  }
  void note_answer(const Answer& answer) {
    const std::lock_guard lock(mutex_);
    timeline_.push_back(std::string(answer.ok ? "ok " : "error ") + answer.json);
  }

  std::vector<RecordedEvent> events() const {
    const std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<TrayState> tray_states() const {
    const std::lock_guard lock(mutex_);
    return tray_states_;
  }
  // Events and answers in one list: "event <name> <payload>", "ok <json>", "error <json>".
  std::vector<std::string> timeline() const {
    const std::lock_guard lock(mutex_);
    return timeline_;
  }
  void clear() {
    const std::lock_guard lock(mutex_);
    events_.clear();
    tray_states_.clear();
    timeline_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedEvent> events_;
  std::vector<TrayState> tray_states_;
  std::vector<std::string> timeline_;
};

using vexan::testing::CountingSleeper;
using vexan::testing::FixedClock;
using vexan::testing::ManualMonotonicClock;

// Holds the next transport call still until released, so a test can keep a command inside
// its device work (and so holding the device lock) for as long as it needs.
class Latch {
 public:
  // The next call that passes `wait_if_armed` blocks.
  void arm() {
    const std::lock_guard lock(mutex_);
    armed_ = true;
    reached_ = false;
  }
  // Waits until a call is held; false after `timeout`.
  bool wait_reached(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return reached_; });
  }
  void release() {
    const std::lock_guard lock(mutex_);
    armed_ = false;
    changed_.notify_all();
  }
  void wait_if_armed() {
    std::unique_lock lock(mutex_);
    if (!armed_) return;
    reached_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return !armed_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool armed_ = false;
  bool reached_ = false;
};

// A SimTransport whose calls first pass the latch, and which counts how many are alive, in
// all and of its device.
class LatchedTransport final : public core::Transport {
 public:
  LatchedTransport(vexan::testing::SimPlayer& player, Latch& latch, std::atomic<int>& alive,
                   std::atomic<int>& device_alive)
      : inner_(player), latch_(latch), alive_(alive), device_alive_(device_alive) {
    ++alive_;
    ++device_alive_;
  }
  ~LatchedTransport() override {
    --alive_;
    --device_alive_;
  }

  core::Status control_out(core::ControlSetup setup, core::ByteView data) override {
    latch_.wait_if_armed();
    return inner_.control_out(setup, data);
  }
  core::Result<core::Bytes> control_in(core::ControlSetup setup) override {
    latch_.wait_if_armed();
    return inner_.control_in(setup);
  }
  core::Status bulk_out(std::uint8_t endpoint, core::ByteView data) override {
    latch_.wait_if_armed();
    return inner_.bulk_out(endpoint, data);
  }
  core::Result<core::Bytes> bulk_in(std::uint8_t endpoint, std::size_t length) override {
    latch_.wait_if_armed();
    return inner_.bulk_in(endpoint, length);
  }
  core::Status reset() override {
    latch_.wait_if_armed();
    return inner_.reset();
  }
  core::Result<std::optional<core::Bytes>> bulk_in_briefly(std::size_t length) override {
    latch_.wait_if_armed();
    return inner_.bulk_in_briefly(length);
  }
  bool device_gone() const override { return inner_.device_gone(); }

 private:
  vexan::testing::SimTransport inner_;
  Latch& latch_;
  std::atomic<int>& alive_;
  std::atomic<int>& device_alive_;
};

// A USB bus of listed devices; those attached to a SimPlayer open as a LatchedTransport,
// the others fail to open. Like a real device, one whose interface an open link still claims
// is busy.
class FakeUsbBus final : public core::UsbBus {
 public:
  core::Result<std::vector<core::UsbDeviceDescription>> list_devices() override {
    const std::lock_guard lock(mutex_);
    if (list_error_) return *list_error_;
    return devices_;
  }
  core::Result<std::unique_ptr<core::Transport>> open(
      const core::UsbDeviceDescription& device) override {
    const std::lock_guard lock(mutex_);
    opened_.push_back(device);
    for (std::size_t i = 0; i < devices_.size(); ++i) {
      if (devices_[i] == device && players_.contains(i)) {
        std::atomic<int>& device_alive = device_alive_[i];
        if (device_alive > 0) return core::CoreError::usb("claim_interface: LIBUSB_ERROR_BUSY");
        return std::unique_ptr<core::Transport>(
            std::make_unique<LatchedTransport>(*players_.at(i), latch_, alive_, device_alive));
      }
    }
    if (open_error_) return *open_error_;
    return core::CoreError::usb("open: LIBUSB_ERROR_ACCESS");
  }
  // What opening a device with no player behind it answers instead of the default.
  void fail_open(std::optional<core::CoreError> error) {
    const std::lock_guard lock(mutex_);
    open_error_ = std::move(error);
  }

  void add_device(core::UsbDeviceDescription device, vexan::testing::SimPlayer* player = nullptr) {
    const std::lock_guard lock(mutex_);
    if (player) players_[devices_.size()] = player;
    devices_.push_back(std::move(device));
  }
  void fail_listing(std::optional<core::CoreError> error) {
    const std::lock_guard lock(mutex_);
    list_error_ = std::move(error);
  }
  std::vector<core::UsbDeviceDescription> opened() const {
    const std::lock_guard lock(mutex_);
    return opened_;
  }
  // Transports handed out and not dropped yet.
  int alive_transports() const {
    const std::lock_guard lock(mutex_);
    return alive_;
  }
  Latch& latch() { return latch_; }

  void on_device_left(std::function<void()> listener) override {
    const std::lock_guard lock(mutex_);
    removal_listener_ = std::move(listener);
  }
  // What a removal notice of the real bus does: the listener runs (here on the calling thread).
  void announce_removal() {
    std::function<void()> listener;
    {
      const std::lock_guard lock(mutex_);
      listener = removal_listener_;
    }
    if (listener) listener();
  }

 private:
  mutable std::mutex mutex_;
  std::function<void()> removal_listener_;
  std::vector<core::UsbDeviceDescription> devices_;
  std::map<std::size_t, vexan::testing::SimPlayer*> players_;
  std::optional<core::CoreError> list_error_;
  std::optional<core::CoreError> open_error_;
  std::vector<core::UsbDeviceDescription> opened_;
  Latch latch_;
  std::atomic<int> alive_ = 0;
  std::map<std::size_t, std::atomic<int>> device_alive_;
};

inline core::UsbDeviceDescription rio_device(std::uint16_t product_id = 0x5005,
                                             std::string product = "Rio S-Series") {
  return core::UsbDeviceDescription{core::RIO_VENDOR_ID,  product_id, std::move(product),
                                    "Diamond Multimedia", 1,          2};
}

// A song (or, with `type`, another file) named after its title.
inline vexan::testing::SimFileInfo file_info(std::string title,
                                             std::uint32_t type = vexan::testing::kSongType) {
  vexan::testing::SimFileInfo info;
  info.name = "D:\\" + title + ".mp3";
  info.title = std::move(title);
  info.type = type;
  return info;
}

// The command layer with a recording shell and a fake bus whose first device is `player`.
class CommandHarness {
 public:
  CommandHarness() : CommandHarness(nullptr) {}
  explicit CommandHarness(vexan::testing::SimPlayer* player) {
    auto bus = std::make_unique<FakeUsbBus>();
    bus_ = bus.get();
    if (player) bus_->add_device(rio_device(), player);
    host_ = std::make_unique<CommandHost>(
        shell_, std::move(bus),
        CommandHostOptions{.clock = &clock, .monotonic_clock = &monotonic, .sleeper = &sleeper});
  }

  // Dispatches and waits for the answer. A declined name answers {false, "<declined>"}.
  Answer invoke(std::string_view name, std::string_view args_json = "{}") {
    return start(name, args_json).get();
  }

  // Dispatches and returns at once; the future holds the answer.
  std::future<Answer> start(std::string_view name, std::string_view args_json = "{}") {
    auto promise = std::make_shared<std::promise<Answer>>();
    auto answer = promise->get_future();
    const bool taken =
        host_->dispatch_command(name, std::string(args_json), [this, promise](bool ok, auto json) {
          const Answer a{ok, std::move(json)};
          shell_.note_answer(a);
          promise->set_value(a);
        });
    if (!taken) promise->set_value(Answer{false, "<declined>"});
    return answer;
  }

  // Opens the first device with "open_device"; true when it answered connected.
  bool connect() { return invoke("open_device").ok; }

  bool declines(std::string_view name) {
    return !host_->dispatch_command(name, "{}", [](bool, std::string) {});
  }

  RecordingShell& shell() { return shell_; }
  FakeUsbBus& bus() { return *bus_; }
  CommandHost& host() { return *host_; }
  DeviceState& device_state() { return host_->device_state(); }

  FixedClock clock;
  ManualMonotonicClock monotonic;
  CountingSleeper sleeper;

 private:
  RecordingShell shell_;
  FakeUsbBus* bus_ = nullptr;
  std::unique_ptr<CommandHost> host_;
};

}  // namespace vexan::desktop::testing
