#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/result.h"
#include "desktop/framework/command_args.h"
#include "desktop/framework/command_context.h"
#include "desktop/framework/json_text.h"

namespace vexan::desktop {

// The tray icon's tooltip for the page's connection flag and upload progress
// [finished, all]; the first matching line wins: a transfer with a non-zero total, then the
// connection.
std::string tray_tooltip_text(bool connected,
                              std::optional<std::pair<std::uint32_t, std::uint32_t>> transferring);

// Command "update_tray_tooltip": {"connected": bool, "transferring": [u32, u32] or null}.
core::Result<Json> update_tray_tooltip(CommandContext& context, const CommandArgs& args);

}  // namespace vexan::desktop
