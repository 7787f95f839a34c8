#pragma once

#include <cstdint>

#include "core/protocol/mem_record.h"
#include "core/result.h"
#include "desktop/framework/command_args.h"
#include "desktop/framework/command_context.h"
#include "desktop/framework/json_text.h"
#include "desktop/framework/result_types.h"

namespace vexan::desktop {

// The storage of a memory record, with `mem_unit` 0 (the command sets the unit it asked).
StorageInfo storage_info_from_mem(const core::RioMem& mem);

// Commands "list_songs", "list_playlists" and "get_storage", each {"memUnit": u8}.
// "list_songs" answers a fresh cached listing of units 0 and 1 without the device lock.
core::Result<Json> list_songs(CommandContext& context, const CommandArgs& args);
core::Result<Json> list_playlists(CommandContext& context, const CommandArgs& args);
core::Result<Json> get_storage(CommandContext& context, const CommandArgs& args);

}  // namespace vexan::desktop
