#pragma once

#include "core/result.h"
#include "desktop/framework/command_args.h"
#include "desktop/framework/command_context.h"
#include "desktop/framework/json_text.h"

namespace vexan::desktop {

// Command "rename_song" {"fileNo", "memUnit", "newTitle"}: answers null. The unit's song cache
// is emptied after a success while the device lock is still held.
core::Result<Json> rename_song(CommandContext& context, const CommandArgs& args);

// Commands "batch_slug_songs" {"items"} and "batch_strip_songs" {"items", "customWords"}:
// convert the chosen songs' titles under one hold of the device lock, with a
// "rename-progress" event after every item, and answer one result per item.
core::Result<Json> batch_slug_songs(CommandContext& context, const CommandArgs& args);
core::Result<Json> batch_strip_songs(CommandContext& context, const CommandArgs& args);

// Commands "batch_slug_all_songs" {} and "batch_strip_all_songs" {"customWords"}: the same for
// every song of units 0 and 1, listed first under a hold of the lock per unit.
core::Result<Json> batch_slug_all_songs(CommandContext& context, const CommandArgs& args);
core::Result<Json> batch_strip_all_songs(CommandContext& context, const CommandArgs& args);

}  // namespace vexan::desktop
