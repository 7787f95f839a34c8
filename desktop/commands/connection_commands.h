#pragma once

#include "core/device/usb_bus.h"
#include "core/result.h"
#include "desktop/framework/command_args.h"
#include "desktop/framework/command_context.h"
#include "desktop/framework/json_text.h"
#include "desktop/framework/result_types.h"

namespace vexan::desktop {

UsbDeviceInfo usb_device_info_from(const core::UsbDeviceDescription& device);

// Commands "list_usb_devices", "open_device", "open_device_force" {"vid", "pid"},
// "is_connected" and "close_device".
core::Result<Json> list_usb_devices(CommandContext& context, const CommandArgs& args);
core::Result<Json> open_device(CommandContext& context, const CommandArgs& args);
core::Result<Json> open_device_force(CommandContext& context, const CommandArgs& args);
core::Result<Json> is_connected(CommandContext& context, const CommandArgs& args);
core::Result<Json> close_device(CommandContext& context, const CommandArgs& args);

}  // namespace vexan::desktop
