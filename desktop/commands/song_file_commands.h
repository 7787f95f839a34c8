#pragma once

#include "core/result.h"
#include "desktop/framework/command_args.h"
#include "desktop/framework/command_context.h"
#include "desktop/framework/json_text.h"

namespace vexan::desktop {

// Command "download_song" {"fileNo", "memUnit", "savePath"}: reads the file under the device
// lock with a "download-progress" event per block, then writes it to "savePath" with the lock
// released, replacing an existing file only once the new one is complete.
core::Result<Json> download_song(CommandContext& context, const CommandArgs& args);

// Command "delete_song" {"fileNo", "memUnit"}: deletes a song or playlist, then empties the
// unit's song-cache slot.
core::Result<Json> delete_song(CommandContext& context, const CommandArgs& args);

}  // namespace vexan::desktop
