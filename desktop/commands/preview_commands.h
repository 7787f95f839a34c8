#pragma once

#include "core/result.h"
#include "desktop/framework/command_args.h"
#include "desktop/framework/command_context.h"
#include "desktop/framework/json_text.h"

namespace vexan::desktop {

// Commands "preview_slug" {"items"} and "preview_strip" {"items", "customWords"}: what the
// rule makes of each title; no lock, no player.
core::Result<Json> preview_slug(CommandContext& context, const CommandArgs& args);
core::Result<Json> preview_strip(CommandContext& context, const CommandArgs& args);

// Command "preview_repair_encoding" {}: the songs of units 0 and 1 whose record is marked as
// needing an encoding repair, read under a hold of the device lock per unit.
core::Result<Json> preview_repair_encoding(CommandContext& context, const CommandArgs& args);

}  // namespace vexan::desktop
