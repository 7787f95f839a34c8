/*
 * Downloads a song whole, edits a copy of its file record and passes both to
 * overwrite_with_fallback with flags for the texts that change. A rename sets a new title; a
 * repair clears the needs-repair bit and flags the texts whose stored bytes differ from their
 * reading. A failed download returns before anything is handed on for writing.
 */
#include "core/rename/rename_song.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "core/device/download.h"
#include "core/protocol/device_string.h"
#include "core/protocol/utf8.h"
#include "core/rename/overwrite_with_fallback.h"
#include "core/rename/rename_log.h"

namespace vexan::core::rename {
namespace {

// Compares the raw bytes at the offset with those of the decoded text; a difference in length
// alone, say 3 bytes against 4, also counts.
bool read_otherwise(const DownloadedFile& song, std::size_t offset, const std::string& read) {
  const ByteView stored = stored_text(song.raw_record, offset);
  return !std::ranges::equal(stored, text_bytes(read));
}

// What a repair changes: the texts whose reading is not the bytes the player holds.
FreshTexts texts_read_otherwise(const DownloadedFile& song) {
  namespace at = file_record;
  // Each offset must be paired with the member decoded from it, or a sound text would be flagged
  // as changed.
  return FreshTexts{.name = read_otherwise(song, at::kName, song.record.name),
                    .title = read_otherwise(song, at::kTitle, song.record.title),
                    .artist = read_otherwise(song, at::kArtist, song.record.artist),
                    .album = read_otherwise(song, at::kAlbum, song.record.album)};
}

}  // namespace

Result<Rewritten> rename_song_title(Transport& transport, std::uint8_t mem_unit,
                                    std::uint32_t file_no, const std::string& new_title,
                                    Sleeper& sleeper, const Clock& clock) {
  const auto logger = rename_logger();
  logger->info("rename_song_title: start mem_unit={} file_no={} new_title={}", mem_unit, file_no,
               new_title);
  VEXAN_TRY_ASSIGN(DownloadedFile song,
                   download_whole_file(transport, mem_unit, file_no, "song", sleeper));
  logger->info("rename_song_title: downloaded, original title={} name={} size={} data_len={}",
               song.record.title, song.record.name, song.record.size, song.data.size());
  // The edit is made on a copy, so song still carries the record as downloaded.
  RioFile entry = song.record;
  entry.title = new_title;
  logger->info("rename_song_title: parsed.title set to {}, parsed.name={}", entry.title,
               entry.name);
  return overwrite_with_fallback(transport, mem_unit, file_no, std::move(song), std::move(entry),
                                 FreshTexts{.title = true}, sleeper, clock);
}

Result<Rewritten> repair_song_encoding(Transport& transport, std::uint8_t mem_unit,
                                       std::uint32_t file_no, Sleeper& sleeper,
                                       const Clock& clock) {
  VEXAN_TRY_ASSIGN(DownloadedFile song,
                   download_whole_file(transport, mem_unit, file_no, "song", sleeper));
  RioFile entry = song.record;
  // Clears this flag alone: with bit 0, as the log names it, 0x3 becomes 0x2, and an already clear
  // value stays as it is.
  entry.bits &= ~kBitsNeedsRepair;
  rename_logger()->info(
      "repair_song_encoding: mem_unit={} file_no={} title={} bits 0x{:x} -> 0x{:x} (bit0 cleared)",
      mem_unit, file_no, song.record.title, song.record.bits, entry.bits);
  // Needs its own statement before the call: song is moved there, and C++ does not fix the order
  // in which arguments are evaluated.
  const FreshTexts fresh = texts_read_otherwise(song);
  return overwrite_with_fallback(transport, mem_unit, file_no, std::move(song), std::move(entry),
                                 fresh, sleeper, clock);
}

}  // namespace vexan::core::rename
