#pragma once

#include "core/result.h"
#include "desktop/framework/command_args.h"
#include "desktop/framework/command_context.h"
#include "desktop/framework/json_text.h"

namespace vexan::desktop {

// Command "repair_song_encoding" {"fileNo", "memUnit"}: answers null. The unit's song cache
// is emptied after a success while the device lock is still held.
core::Result<Json> repair_song_encoding(CommandContext& context, const CommandArgs& args);

// Command "repair_all_songs_encoding" {}: repairs every marked song of units 0 and 1, with a
// "rename-progress" event before every song; a unit that cannot be listed gives one failed
// line ahead of the songs' results.
core::Result<Json> repair_all_songs_encoding(CommandContext& context, const CommandArgs& args);

// Command "repair_selected_encoding" {"items"}: repairs every item, marked or not.
core::Result<Json> repair_selected_encoding(CommandContext& context, const CommandArgs& args);

}  // namespace vexan::desktop
