#pragma once

#include <string_view>

#include "core/device/usb_bus.h"
#include "core/result.h"
#include "desktop/framework/command_args.h"
#include "desktop/framework/command_context.h"
#include "desktop/framework/json_text.h"
#include "desktop/framework/result_types.h"

namespace vexan::desktop {

// The line an open failure for lack of access gains: how the user gets access to the player.
inline constexpr std::string_view kAccessDeniedHint =
    "没有打开播放器的权限：请安装 vexan 软件包（从源码运行时，把 shell/install/70-vexan.rules "
    "复制到 /etc/udev/rules.d/），然后重新插入播放器。";

UsbDeviceInfo usb_device_info_from(const core::UsbDeviceDescription& device);

// Commands "list_usb_devices", "open_device", "open_device_force" {"vid", "pid"},
// "is_connected" and "close_device".
core::Result<Json> list_usb_devices(CommandContext& context, const CommandArgs& args);
core::Result<Json> open_device(CommandContext& context, const CommandArgs& args);
core::Result<Json> open_device_force(CommandContext& context, const CommandArgs& args);
core::Result<Json> is_connected(CommandContext& context, const CommandArgs& args);
core::Result<Json> close_device(CommandContext& context, const CommandArgs& args);

}  // namespace vexan::desktop
