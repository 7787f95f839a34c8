/*
 * Connects the playlist commands of the desktop page to the playlist operations of the core. Each
 * command first reads its arguments, then runs one operation through the device state and turns
 * the result into JSON. Reading goes through with_transport, while the three operations that write
 * go through with_change and name the unit they alter. A bad argument or a failed operation
 * returns early with its error.
 */
#include "desktop/commands/playlist_commands.h"

#include <vector>

#include "core/playlist/create_playlist.h"
#include "core/playlist/list_playlist_songs.h"
#include "core/playlist/playlist_edits.h"
#include "core/playlist/playlist_reference.h"
#include "desktop/framework/result_json.h"

namespace vexan::desktop {

// The unit comes from the song and not from the playlist, because a playlist may hold songs of
// both units.
SongEntry song_entry_from_playlist_song(const core::PlaylistSong& song) {
  return song_entry_of(song, song.mem_unit);
}

core::Result<Json> list_playlist_songs(CommandContext& context, const CommandArgs& args) {
  // Arguments are read before the device state is asked, so a bad argument is reported even when
  // no player is connected.
  VEXAN_TRY_ASSIGN(const std::uint32_t playlist_file_no, args.u32("playlistFileNo"));
  VEXAN_TRY_ASSIGN(const std::uint8_t mem_unit, args.u8("memUnit"));
  return context.device_state.with_transport([&](core::Transport& transport) -> core::Result<Json> {
    VEXAN_TRY_ASSIGN(const auto songs, core::playlist::list_playlist_songs(
                                           transport, playlist_file_no, mem_unit, context.sleeper));
    std::vector<SongEntry> entries;
    entries.reserve(songs.size());
    for (const auto& song : songs) entries.push_back(song_entry_from_playlist_song(song));
    return to_json(entries);
  });
}

core::Result<Json> create_playlist(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const std::string name, args.text("name"));
  VEXAN_TRY_ASSIGN(const std::uint8_t mem_unit, args.u8("memUnit"));
  VEXAN_TRY_ASSIGN(const auto created,
                   context.device_state.with_change(mem_unit, [&](const core::HeldPlayer& player) {
                     return core::playlist::create_playlist(player, mem_unit, name, context.sleeper,
                                                            context.clock);
                   }));
  // The answer is the bare file number, which the page can pass on as "playlistFileNo".
  return Json(created.file_no);
}

core::Result<Json> add_song_to_playlist(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const std::uint32_t song_file_no, args.u32("songFileNo"));
  VEXAN_TRY_ASSIGN(const std::uint8_t song_mem_unit, args.u8("songMemUnit"));
  VEXAN_TRY_ASSIGN(const std::uint32_t playlist_file_no, args.u32("playlistFileNo"));
  VEXAN_TRY_ASSIGN(const std::uint8_t playlist_mem_unit, args.u8("playlistMemUnit"));
  // The unit named as changed is the playlist's, even when the song lies on the other one. The
  // entry's flags are derived from both units: song 7 of unit 1 in a playlist on unit 0 gets {0,
  // 0, 1}.
  VEXAN_TRY(context.device_state.with_change(playlist_mem_unit, [&](core::Transport& transport) {
    return core::playlist::add_song_to_playlist(
        transport, song_file_no, song_mem_unit, playlist_file_no, playlist_mem_unit,
        core::playlist_entry_flags(song_mem_unit, playlist_mem_unit), context.sleeper,
        context.clock);
  }));
  return Json(nullptr);
}

core::Result<Json> repair_playlist_encoding(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const std::uint32_t playlist_file_no, args.u32("playlistFileNo"));
  VEXAN_TRY_ASSIGN(const std::uint8_t playlist_mem_unit, args.u8("playlistMemUnit"));
  // Only the playlist's number and unit are needed, and success is answered as null since there is
  // nothing to report.
  VEXAN_TRY(context.device_state.with_change(playlist_mem_unit, [&](core::Transport& transport) {
    return core::playlist::repair_playlist_encoding(transport, playlist_file_no, playlist_mem_unit,
                                                    context.sleeper, context.clock);
  }));
  return Json(nullptr);
}

}  // namespace vexan::desktop
