#pragma once

#include "core/device/usb_bus.h"
#include "core/time.h"
#include "desktop/framework/device_state.h"
#include "desktop/framework/shell_port.h"
#include "desktop/framework/state_registry.h"

namespace vexan::desktop {

// What a command body may use besides its arguments. Lives as long as the CommandHost.
struct CommandContext {
  DeviceState& device_state;
  ShellPort& shell;
  core::UsbBus& usb_bus;
  StateRegistry& states;
  const core::Clock& clock;
  core::Sleeper& sleeper;
};

}  // namespace vexan::desktop
