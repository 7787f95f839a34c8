#pragma once

#include <cstdint>

#include "core/protocol/playlist_song.h"
#include "core/result.h"
#include "desktop/framework/command_args.h"
#include "desktop/framework/command_context.h"
#include "desktop/framework/json_text.h"
#include "desktop/framework/song_entry.h"

namespace vexan::desktop {

// The entry of a playlist's song: its bit rate in kbps and the unit it was found on.
SongEntry song_entry_from_playlist_song(const core::PlaylistSong& song);

// Commands "list_playlist_songs" {"playlistFileNo", "memUnit"}, "create_playlist" {"name",
// "memUnit"}, "add_song_to_playlist" {"songFileNo", "songMemUnit", "playlistFileNo",
// "playlistMemUnit"} and "repair_playlist_encoding" {"playlistFileNo", "playlistMemUnit"}.
// Each runs one playlist operation under the device lock; none touches the song cache.
core::Result<Json> list_playlist_songs(CommandContext& context, const CommandArgs& args);
core::Result<Json> create_playlist(CommandContext& context, const CommandArgs& args);
core::Result<Json> add_song_to_playlist(CommandContext& context, const CommandArgs& args);
core::Result<Json> repair_playlist_encoding(CommandContext& context, const CommandArgs& args);

}  // namespace vexan::desktop
