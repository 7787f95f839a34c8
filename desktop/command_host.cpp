#include "desktop/command_host.h"

#include <utility>

#include "desktop/command_table.h"
#include "desktop/command_task.h"
#include "desktop/framework/command_context.h"
#include "desktop/framework/progress_events.h"
#include "desktop/framework/task_pool.h"

namespace vexan::desktop {
namespace {

// Stands in when the shell hands over no USB access.
class NoUsbBus final : public core::UsbBus {
 public:
  core::Result<std::vector<core::UsbDeviceDescription>> list_devices() override {
    return core::CoreError::usb("no USB access");
  }
  core::Result<std::unique_ptr<core::Transport>> open(
      const core::UsbDeviceDescription& /*device*/) override {
    return core::CoreError::usb("no USB access");
  }
};

}  // namespace

struct CommandHost::Impl {
  Impl(ShellPort& shell, std::unique_ptr<core::UsbBus> bus, CommandHostOptions options)
      : usb_bus(bus ? std::move(bus) : std::make_unique<NoUsbBus>()),
        device_state(std::make_shared<DeviceState>(*options.monotonic_clock)),
        context{*device_state, shell, *usb_bus, states, *options.clock, *options.sleeper} {
    // The page hears at once that the player left, not at its next heartbeat.
    device_state->on_player_gone([this] { (void)emit_device_removed(context.shell); });
    // A removal heard while nothing holds the device lock closes the connection now; a command
    // that holds the lock does so when it lets the lock go, and one that waits for it on taking it.
    usb_bus->on_device_left([state = device_state] { (void)state->try_lock(); });
  }

  // The bus's removal thread must not reach into what is dropped here.
  ~Impl() { usb_bus->on_device_left({}); }

  std::unique_ptr<core::UsbBus> usb_bus;
  // Shared with the WebDAV share, whose request threads take the same lock.
  std::shared_ptr<DeviceState> device_state;
  StateRegistry states;
  CommandContext context;
  // Last, so that it is destroyed first: running tasks still use everything above.
  TaskPool pool;
};

CommandHost::CommandHost(ShellPort& shell, std::unique_ptr<core::UsbBus> usb_bus)
    : CommandHost(shell, std::move(usb_bus), CommandHostOptions{}) {}

CommandHost::CommandHost(ShellPort& shell, std::unique_ptr<core::UsbBus> usb_bus,
                         CommandHostOptions options)
    : impl_(std::make_unique<Impl>(shell, std::move(usb_bus), options)) {}

CommandHost::~CommandHost() = default;

bool CommandHost::dispatch_command(std::string_view name, std::string args_json, Resolver resolve) {
  const CommandSpec* command = find_command(name);
  if (command == nullptr) return false;
  CommandContext& context = impl_->context;
  constexpr const char* kNotStarted = "\"could not start the command task\"";
  std::shared_ptr<Resolver> shared_resolve;
  try {
    shared_resolve = std::make_shared<Resolver>(std::move(resolve));
  } catch (...) {
    resolve(false, kNotStarted);
    return true;
  }
  bool started = false;
  try {
    started = impl_->pool.submit([command, &context, args = std::move(args_json), shared_resolve] {
      run_command_task(*command, context, args, *shared_resolve);
    });
  } catch (...) {
  }
  if (!started) {
    try {
      (*shared_resolve)(false, kNotStarted);
    } catch (...) {
    }
  }
  return true;
}

DeviceState& CommandHost::device_state() {
  return *impl_->device_state;
}

StateRegistry& CommandHost::states() {
  return impl_->states;
}

}  // namespace vexan::desktop
