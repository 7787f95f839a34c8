#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/device/usb_bus.h"
#include "desktop/command_host_options.h"
#include "desktop/framework/device_state.h"
#include "desktop/framework/shell_port.h"
#include "desktop/framework/state_registry.h"

namespace vexan::desktop {

// The command layer as the application shell sees it: it owns the shared states (DeviceState
// and the states later commands add) and the task pool, and dispatches the page's calls.
class CommandHost {
 public:
  CommandHost(ShellPort& shell, std::unique_ptr<core::UsbBus> usb_bus);
  CommandHost(ShellPort& shell, std::unique_ptr<core::UsbBus> usb_bus, CommandHostOptions options);
  // Waits for the commands still running, then drops the shared states.
  ~CommandHost();
  CommandHost(const CommandHost&) = delete;
  CommandHost& operator=(const CommandHost&) = delete;

  // True when `name` is a command of the table: its task has started and will call `resolve`
  // exactly once. False when it is not: nothing is answered, the shell answers the page itself.
  // Never blocks.
  bool dispatch_command(std::string_view name, std::string args_json, Resolver resolve);

  // The shared device state (the WebDAV server takes its device part).
  DeviceState& device_state();
  // Where the shell registers the shared states of later commands (audio, WebDAV, ...).
  StateRegistry& states();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vexan::desktop
