/*
 * Ties the command names the page sends to the functions that carry them out. The pairs sit in one
 * constant array, built at compile time and never changed, so it can be read from several threads
 * without a lock. CommandHost looks a name up here and passes the entry's address to a pool task,
 * which runs the function later; this works because the array lives as long as the program. Names
 * are matched exactly and have to be unique.
 */
#include "desktop/command_table.h"

#include <algorithm>
#include <array>

#include "desktop/commands/audio_preview_commands.h"
#include "desktop/commands/connection_commands.h"
#include "desktop/commands/listing_commands.h"
#include "desktop/commands/mp3_path_collector.h"
#include "desktop/commands/playlist_commands.h"
#include "desktop/commands/preview_commands.h"
#include "desktop/commands/rename_commands.h"
#include "desktop/commands/repair_commands.h"
#include "desktop/commands/song_detail.h"
#include "desktop/commands/song_file_commands.h"
#include "desktop/commands/sync_commands.h"
#include "desktop/commands/tray_tooltip.h"
#include "desktop/commands/upload_commands.h"
#include "desktop/commands/webdav_share_commands.h"

namespace vexan::desktop {
namespace {

// One line per command; a new command is one more line here.
constexpr std::array kCommands = {
    CommandSpec{"list_usb_devices", list_usb_devices},
    CommandSpec{"open_device", open_device},
    CommandSpec{"open_device_force", open_device_force},
    CommandSpec{"is_connected", is_connected},
    CommandSpec{"list_songs", list_songs},
    CommandSpec{"list_playlists", list_playlists},
    CommandSpec{"get_storage", get_storage},
    CommandSpec{"close_device", close_device},
    CommandSpec{"expand_paths", expand_paths},
    CommandSpec{"update_tray_tooltip", update_tray_tooltip},
    CommandSpec{"upload_song", upload_song},
    CommandSpec{"upload_song_batch", upload_song_batch},
    CommandSpec{"download_song", download_song},
    CommandSpec{"delete_song", delete_song},
    CommandSpec{"get_song_detail", get_song_detail},
    CommandSpec{"list_playlist_songs", list_playlist_songs},
    CommandSpec{"create_playlist", create_playlist},
    CommandSpec{"add_song_to_playlist", add_song_to_playlist},
    CommandSpec{"repair_playlist_encoding", repair_playlist_encoding},
    CommandSpec{"rename_song", rename_song},
    CommandSpec{"batch_slug_songs", batch_slug_songs},
    CommandSpec{"batch_strip_songs", batch_strip_songs},
    CommandSpec{"batch_slug_all_songs", batch_slug_all_songs},
    CommandSpec{"batch_strip_all_songs", batch_strip_all_songs},
    CommandSpec{"preview_slug", preview_slug},
    CommandSpec{"preview_strip", preview_strip},
    CommandSpec{"preview_repair_encoding", preview_repair_encoding},
    CommandSpec{"repair_song_encoding", repair_song_encoding},
    CommandSpec{"repair_all_songs_encoding", repair_all_songs_encoding},
    CommandSpec{"repair_selected_encoding", repair_selected_encoding},
    CommandSpec{"play_song", play_song},
    CommandSpec{"pause_audio", pause_audio},
    CommandSpec{"resume_audio", resume_audio},
    CommandSpec{"stop_audio", stop_audio},
    CommandSpec{"get_playback_state", get_playback_state},
    CommandSpec{"start_webdav", start_webdav},
    CommandSpec{"stop_webdav", stop_webdav},
    CommandSpec{"get_webdav_status", get_webdav_status},
    CommandSpec{"mount_webdav", mount_webdav},
    CommandSpec{"list_sync_rules", list_sync_rules},
    CommandSpec{"add_sync_rule", add_sync_rule},
    CommandSpec{"delete_sync_rule", delete_sync_rule},
    CommandSpec{"run_sync", run_sync},
};

}  // namespace

// The span views the static array itself, so it stays valid for the whole run and its elements
// have the same addresses that find_command returns.
std::span<const CommandSpec> command_table() {
  return kCommands;
}

// Returns the entry with exactly this name, or null when there is none, which dispatch_command
// reports as false without starting a task. The caller does not own the pointer and may keep it.
const CommandSpec* find_command(std::string_view name) {
  // A linear search that compares `name` with each entry's name member, so the table needs no
  // sorting and a new line may go anywhere. "list_songs" stops at the fifth entry; "list_song"
  // matches none and runs to the end.
  const auto it = std::ranges::find(kCommands, name, &CommandSpec::name);
  // The end iterator must be turned into null before it is dereferenced, as it points past the
  // last entry.
  return it == kCommands.end() ? nullptr : &*it;
}

}  // namespace vexan::desktop
