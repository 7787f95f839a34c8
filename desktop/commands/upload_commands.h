#pragma once

#include "core/result.h"
#include "desktop/framework/command_args.h"
#include "desktop/framework/command_context.h"
#include "desktop/framework/json_text.h"

namespace vexan::desktop {

// Command "upload_song" {"path", "memUnit", "textOpts"}: answers the new file number. The
// device lock is held for the whole upload, an "upload-progress" event follows every block,
// and the unit's song cache is emptied after a success, once the lock is released.
core::Result<Json> upload_song(CommandContext& context, const CommandArgs& args);

// Command "upload_song_batch" {"paths", "memUnit", "textOpts"}: uploads the files in order
// under one hold of the device lock and answers one result per path; the unit's song cache is
// emptied once afterwards, whatever the outcomes.
core::Result<Json> upload_song_batch(CommandContext& context, const CommandArgs& args);

}  // namespace vexan::desktop
