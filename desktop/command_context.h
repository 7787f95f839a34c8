#pragma once

#include "core/time.h"
#include "desktop/device_state.h"
#include "desktop/shell_port.h"
#include "desktop/state_registry.h"
#include "transport_usb/usb_bus.h"

namespace vexan::desktop {

// What a command body may use besides its arguments. Lives as long as the CommandHost.
struct CommandContext {
  DeviceState& device_state;
  ShellPort& shell;
  usb::UsbBus& usb_bus;
  StateRegistry& states;
  const core::Clock& clock;
  core::Sleeper& sleeper;
};

}  // namespace vexan::desktop
