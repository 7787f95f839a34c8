/*
 * Moves a song from its old file number to the number of a copy stored beside it. An unidentified
 * copy ends the work at once; otherwise supersede_song runs follow_song_in_playlists over both
 * units and deletes the old file only when that succeeded. Playlist trouble comes back as a
 * successful Rewritten with playlist_error set, while a failed delete comes back as an error, so a
 * caller has to look at both.
 */
#include "core/rename/playlists_follow.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/device/delete.h"
#include "core/device/slots.h"
#include "core/playlist/playlist_edits.h"
#include "core/playlist/playlist_reference.h"
#include "core/rename/rename_log.h"

namespace vexan::core::rename {
namespace {

// True only when the memory info was read and reports nothing present. A failed query counts as
// not absent, so a unit that merely stopped answering still keeps the old number from being
// deleted.
bool unit_is_absent(Transport& transport, std::uint8_t unit, Sleeper& sleeper) {
  const Result<RioMem> memory = get_mem_info(transport, unit, sleeper);
  return memory && !memory->present();
}

}  // namespace

std::string playlist_note(const Rewritten& rewritten) {
  if (rewritten.playlist_error.empty()) return {};
  return fmt::format("已改写，但歌单未能指向新文件：{}", rewritten.playlist_error);
}

Result<Rewritten> replace_with_new_copy(const HeldPlayer& player, std::uint8_t mem_unit,
                                        std::uint32_t old_file_no, const StoredFile& copy,
                                        Sleeper& sleeper, const Clock& clock) {
  const auto logger = rename_logger();
  if (!copy.identified) {
    // Pointing playlists at a file that is merely as long as the song could hand them another
    // song; deleting the old number would leave them naming nothing.
    const std::string why = fmt::format(
        "the new copy of file_no={} could not be identified on memUnit {}; playlists left as "
        "they were and file_no={} kept",
        old_file_no, mem_unit, old_file_no);
    logger->error("replace_with_new_copy: {}", why);
    return Rewritten{.new_file_no = std::nullopt, .playlist_error = why};
  }
  logger->info("replace_with_new_copy: memUnit={} file_no={} -> new copy file_no={}", mem_unit,
               old_file_no, copy.file_no);
  return supersede_song(player, mem_unit, old_file_no, copy.file_no, sleeper, clock);
}

Result<Rewritten> supersede_song(const HeldPlayer& player, std::uint8_t mem_unit,
                                 std::uint32_t old_file_no, std::uint32_t new_file_no,
                                 Sleeper& sleeper, const Clock& clock) {
  // Returning here skips the delete, so playlists not yet moved still name an existing file.
  // new_file_no is set all the same, because the new copy is already stored.
  if (const Status followed =
          follow_song_in_playlists(player, mem_unit, old_file_no, new_file_no, sleeper, clock);
      !followed) {
    const std::string why =
        fmt::format("{}; file_no={} kept", followed.error().display(), old_file_no);
    rename_logger()->error("replace_with_new_copy: {}", why);
    return Rewritten{.new_file_no = new_file_no, .playlist_error = why};
  }
  VEXAN_TRY(delete_file(player.transport(), mem_unit, old_file_no, sleeper));
  return Rewritten{.new_file_no = new_file_no, .playlist_error = {}};
}

Status follow_song_in_playlists(const HeldPlayer& player, std::uint8_t mem_unit,
                                std::uint32_t old_file_no, std::uint32_t new_file_no,
                                Sleeper& sleeper, const Clock& clock) {
  Transport& transport = player.transport();
  const auto logger = rename_logger();
  // Playlist entries hold rio numbers, which depend on the unit of the song, not of the playlist,
  // so one pair serves both scans.
  const std::uint32_t old_rio_num = song_rio_num(old_file_no, mem_unit);
  const std::uint32_t new_rio_num = song_rio_num(new_file_no, mem_unit);
  std::vector<std::string> failures;
  // The song's own unit first: its playlists are the likeliest to name it.
  const std::uint8_t units[] = {mem_unit, static_cast<std::uint8_t>(mem_unit == 1 ? 0 : 1)};
  // A song on unit 1 scans 1 then 0, one on unit 0 scans 0 then 1. A failure on the first unit
  // does not stop the second.
  for (const std::uint8_t unit : units) {
    const Result<UnitFiles> files = player.files(unit, sleeper);
    if (!files) {
      // An absent card holds no playlist to follow; any other unit that cannot be listed may.
      if (unit != mem_unit && unit_is_absent(transport, unit, sleeper)) {
        logger->info("replace_with_new_copy: playlists on memUnit {} not listed (absent): {}", unit,
                     files.error().display());
      } else {
        failures.push_back(fmt::format("memUnit {}: {}", unit, files.error().display()));
      }
      // Without a listing there is nothing to dereference below.
      continue;
    }
    for (const RioFile& file : **files) {
      if (file.type != kFileTypePlaylist) continue;
      // The result counts the entries changed; 0 means the playlist did not name the song, which
      // is neither logged nor a failure.
      const Result<std::size_t> changed = playlist::renumber_playlist_entries(
          player, file.file_no, unit, old_rio_num, new_rio_num, sleeper, clock);
      if (!changed) {
        logger->error(
            "replace_with_new_copy: playlist {} on memUnit {} still names old file_no={}: {}",
            file.file_no, unit, old_file_no, changed.error().display());
        // The loop goes on after a failure, and playlists already moved are not turned back: both
        // copies exist at this point, so either number is valid.
        failures.push_back(fmt::format("playlist {} on memUnit {}: {}", file.file_no, unit,
                                       changed.error().display()));
      } else if (*changed > 0) {
        logger->info(
            "replace_with_new_copy: playlist {} on memUnit {}: {} entries now name file_no={}",
            file.file_no, unit, *changed, new_file_no);
      }
    }
  }
  // A single collected failure makes the whole call an error, which is what holds back the delete
  // in supersede_song.
  if (failures.empty()) return {};
  return CoreError::device(fmt::format("playlists not updated to file_no={}: {}", new_file_no,
                                       fmt::join(failures, "; ")));
}

}  // namespace vexan::core::rename
