#pragma once

#include "core/device/download.h"
#include "core/mp3/probe_mp3.h"
#include "core/result.h"
#include "desktop/framework/command_args.h"
#include "desktop/framework/command_context.h"
#include "desktop/framework/json_text.h"
#include "desktop/framework/result_types.h"

namespace vexan::desktop {

// The detail of a downloaded song: its listing entry, the first MPEG frame's parameters (none
// when the scan found no frame) and the record's texts.
SongDetail song_detail_from(const core::RioFile& record, std::uint8_t mem_unit,
                            const core::Mp3Info& scan);

// Command "get_song_detail" {"fileNo": u32, "memUnit": u8}: downloads the whole song under the
// device lock (no progress events) and scans it after the lock is released.
core::Result<Json> get_song_detail(CommandContext& context, const CommandArgs& args);

}  // namespace vexan::desktop
