/*
 * Changes playlist files on the player by a round trip: download the file with its record, work
 * out the new contents in memory, then overwrite the file under its own number. Every write goes
 * through store_in_place, and it comes last, so a failed download, parse or space check leaves the
 * stored playlist alone. Edits that add entries check free space first; renumbering and repair
 * keep the length and do not.
 */
#include "core/playlist/playlist_edits.h"

#include <unordered_set>

#include <fmt/format.h>

#include "core/device/download.h"
#include "core/device/host_time.h"
#include "core/device/upload.h"
#include "core/playlist/playlist_log.h"
#include "core/playlist/playlist_reference.h"
#include "core/protocol/fidl.h"
#include "core/upload/precheck_space.h"

namespace vexan::core::playlist {
namespace {

// A playlist file keeps the low 24 bits of a song's reference.
constexpr std::uint32_t kRioNumMask = 0xFFFFFF;

// Packs the bytes with the first one lowest, so {0, 0, 1} becomes 0x010000.
std::uint32_t flags_word(const std::array<std::uint8_t, 3>& sflags) {
  return static_cast<std::uint32_t>(sflags[0]) | static_cast<std::uint32_t>(sflags[1]) << 8 |
         static_cast<std::uint32_t>(sflags[2]) << 16;
}

// Stores the playlist's new contents in place under its own number, with its new size and the
// current time, keeping the rest of the record as the player wrote it.
Status store_in_place(Transport& transport, std::uint8_t mem_unit, std::uint32_t file_no,
                      DownloadedFile& playlist, const Bytes& content, Sleeper& sleeper,
                      const Clock& clock) {
  // Size and date must be set before the call below, which takes the record along with the
  // contents. The raw record goes too, since it holds bytes that the decoded fields do not cover.
  playlist.record.size = static_cast<std::uint32_t>(content.size());
  playlist.record.mod_date = mod_date_now(clock);
  return overwrite_file(transport, mem_unit, file_no, content, playlist.record, playlist.raw_record,
                        sleeper);
}

}  // namespace

Status add_song_to_playlist(Transport& transport, std::uint32_t song_file_no,
                            std::uint8_t song_mem_unit, std::uint32_t playlist_file_no,
                            std::uint8_t playlist_mem_unit, std::array<std::uint8_t, 3> sflags,
                            Sleeper& sleeper, const Clock& clock) {
  // The write replaces the whole file, so a copy cut short would lose the entries at its end; the
  // download must deliver all of it.
  VEXAN_TRY_ASSIGN(DownloadedFile playlist,
                   download_whole_file(transport, playlist_mem_unit, playlist_file_no,
                                       "playlist file", sleeper));
  VEXAN_TRY_ASSIGN(const Bytes content,
                   append_fidl_entry(playlist.data, song_rio_num(song_file_no, song_mem_unit),
                                     flags_word(sflags)));
  // Asks for room for the whole new contents, not just for the added entry, while the old contents
  // still count as used.
  VEXAN_TRY(precheck_space(transport, playlist_mem_unit, content.size(), sleeper));
  return store_in_place(transport, playlist_mem_unit, playlist_file_no, playlist, content, sleeper,
                        clock);
}

Status add_new_song_to_playlist(Transport& transport, const StoredFile& song,
                                std::uint8_t song_mem_unit, std::uint32_t playlist_file_no,
                                std::uint8_t playlist_mem_unit, std::array<std::uint8_t, 3> sflags,
                                Sleeper& sleeper, const Clock& clock) {
  // Checked before the transport is touched, so a refusal costs no traffic with the player.
  if (!song.identified) {
    playlist_logger()->warn(
        "add_new_song_to_playlist: memUnit={} file_no={} is not told apart from other files; "
        "playlist {} on memUnit {} left as it was",
        song_mem_unit, song.file_no, playlist_file_no, playlist_mem_unit);
    return CoreError::other(kNewSongNotToldApartText);
  }
  return add_song_to_playlist(transport, song.file_no, song_mem_unit, playlist_file_no,
                              playlist_mem_unit, sflags, sleeper, clock);
}

Result<std::vector<std::uint32_t>> add_missing_songs_to_playlist(
    Transport& transport, const std::vector<std::uint32_t>& song_file_nos,
    std::uint8_t song_mem_unit, std::uint32_t playlist_file_no, std::uint8_t playlist_mem_unit,
    std::array<std::uint8_t, 3> sflags, Sleeper& sleeper, const Clock& clock) {
  VEXAN_TRY_ASSIGN(DownloadedFile playlist,
                   download_whole_file(transport, playlist_mem_unit, playlist_file_no,
                                       "playlist file", sleeper));
  VEXAN_TRY_ASSIGN(std::vector<FidlEntry> entries, parse_fidl(playlist.data));
  std::unordered_set<std::uint32_t> named;
  // Only the number is compared, not the flags: an entry with other flags still counts as naming
  // the song.
  for (const FidlEntry& entry : entries) named.insert(entry.rio_num & kRioNumMask);
  std::vector<std::uint32_t> appended;
  for (const std::uint32_t file_no : song_file_nos) {
    // Masked like the stored numbers, or a number above 24 bits would never match its own entry:
    // 0x1000005 on unit 1 is kept as 0x000005.
    const std::uint32_t rio_num = song_rio_num(file_no, song_mem_unit) & kRioNumMask;
    // The insert fails both for a song the playlist names and for one repeated in the request, so
    // each number is appended at most once.
    if (!named.insert(rio_num).second) continue;
    entries.push_back(FidlEntry{rio_num, sflags});
    // The caller gets back its own file number, not the reference derived from it.
    appended.push_back(file_no);
  }
  // Returns before the store, so the playlist's date stays as it was too.
  if (appended.empty()) return appended;
  const Bytes content = serialize_fidl(entries);
  VEXAN_TRY(precheck_space(transport, playlist_mem_unit, content.size(), sleeper));
  VEXAN_TRY(store_in_place(transport, playlist_mem_unit, playlist_file_no, playlist, content,
                           sleeper, clock));
  return appended;
}

Result<std::size_t> renumber_playlist_entries(const HeldPlayer& player,
                                              std::uint32_t playlist_file_no,
                                              std::uint8_t playlist_mem_unit,
                                              std::uint32_t old_rio_num, std::uint32_t new_rio_num,
                                              Sleeper& sleeper, const Clock& clock) {
  Transport& transport = player.transport();
  const WholeFileUse use{.what = "playlist file", .outcome = "not rewritten"};
  VEXAN_TRY_ASSIGN(
      DownloadedFile playlist,
      download_whole_file(player, playlist_mem_unit, playlist_file_no, use, {}, sleeper));
  VEXAN_TRY_ASSIGN(std::vector<FidlEntry> entries, parse_fidl(playlist.data));
  std::size_t changed = 0;
  for (FidlEntry& entry : entries) {
    // Both numbers are cut to 24 bits, as entries hold no more. Flags play no part in the match.
    // When old and new are equal, the matches still count as changed and the file is rewritten
    // with a new date.
    if (entry.rio_num != (old_rio_num & kRioNumMask)) continue;
    entry.rio_num = new_rio_num & kRioNumMask;
    ++changed;
  }
  if (changed == 0) return changed;
  // Same number of entries, so the same size: no free-space check is needed.
  VEXAN_TRY(store_in_place(transport, playlist_mem_unit, playlist_file_no, playlist,
                           serialize_fidl(entries), sleeper, clock));
  return changed;
}

Status repair_playlist_encoding(Transport& transport, std::uint32_t playlist_file_no,
                                std::uint8_t mem_unit, Sleeper& sleeper, const Clock& clock) {
  VEXAN_TRY_ASSIGN(
      DownloadedFile playlist,
      download_whole_file(transport, mem_unit, playlist_file_no, "playlist file", sleeper));
  // The contents passed are a member of the playlist passed beside them; this works because
  // store_in_place alters only the record's size and date, not the data.
  return store_in_place(transport, mem_unit, playlist_file_no, playlist, playlist.data, sleeper,
                        clock);
}

}  // namespace vexan::core::playlist
