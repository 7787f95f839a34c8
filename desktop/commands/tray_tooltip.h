#pragma once

#include "core/result.h"
#include "desktop/framework/command_args.h"
#include "desktop/framework/command_context.h"
#include "desktop/framework/json_text.h"

namespace vexan::desktop {

// Command "update_tray_tooltip": {"connected": bool, "transferring": [u32, u32] or null}, the
// page's connection flag and upload progress [finished, all], handed to the shell's tray.
core::Result<Json> update_tray_tooltip(CommandContext& context, const CommandArgs& args);

}  // namespace vexan::desktop
