/*
 * Stores a changed record for a song already on the player. One record is built before the first
 * write; it is sent as an overwrite, read back and checked, and if either step fails, the same
 * bytes go out again as a new file that replaces the old one. Errors of the overwrite and of the
 * read-back are therefore only logged, while errors of the fallback reach the caller.
 */
#include "core/rename/overwrite_with_fallback.h"

#include <utility>

#include <fmt/format.h>

#include "core/device/host_time.h"
#include "core/device/slots.h"
#include "core/device/upload.h"
#include "core/rename/rename_log.h"
#include "core/upload/upload_new_file.h"

namespace vexan::core::rename {
namespace {

// A clock before 1970 cannot give a date; one more than the old date still tells the new
// copy apart in the fallback's file-number search.
std::uint32_t new_mod_date(const Clock& clock, std::uint32_t old_mod_date) {
  // With an old date of 1000, a clock that gives no seconds yields 1001.
  const Result<std::uint32_t> seconds = unix_seconds(clock);
  return seconds.ok() ? seconds.value() : old_mod_date + 1;
}

// The record both the overwrite and the fallback's upload send: the record as the player holds
// it with the entry's numbers and its fresh texts written over it. Every number but the date
// and the flags is the player's own, so the two exchanges' forms of it are the same.
Bytes rewritten_record(const DownloadedFile& song, const RioFile& entry, const FreshTexts& fresh) {
  // The patch starts with all of the entry's fields; a text that is reset drops out of it, so the
  // raw record's bytes for that field stay. With only `title` fresh, name, artist and album are
  // left untouched.
  FileRecordPatch patch = patch_of_file(entry);
  if (!fresh.name) patch.name.reset();
  if (!fresh.title) patch.title.reset();
  if (!fresh.artist) patch.artist.reset();
  if (!fresh.album) patch.album.reset();
  Bytes record = song.raw_record;
  patch_file_record(record, patch);
  return record;
}

// Uploads first and replaces afterwards, so at every moment before the replacement the old file is
// still there.
Result<Rewritten> fall_back(Transport& transport, std::uint8_t mem_unit, std::uint32_t file_no,
                            const DownloadedFile& song, ByteView record, Sleeper& sleeper,
                            const Clock& clock) {
  const auto logger = rename_logger();
  logger->info("overwrite_with_fallback: fallback to upload-then-delete, file_no={}", file_no);
  // The song's own number is an older copy of it, whatever the player does with dates.
  const Result<StoredFile> stored = write_new_file(transport, mem_unit, song.data, record,
                                                   NewFileOptions{.older = {file_no}}, sleeper);
  if (!stored) {
    logger->error(
        "overwrite_with_fallback: upload failed ({}), keeping original file_no={} (NOT deleted)",
        stored.error().display(), file_no);
    // Leaving here skips replace_with_new_copy, the step that removes the old number.
    return stored.error();
  }
  VEXAN_TRY_ASSIGN(Rewritten rewritten,
                   replace_with_new_copy(transport, mem_unit, file_no, *stored, sleeper, clock));
  // Without a new number, or with a playlist error, the success line is left out, but the result
  // is still returned so that the caller can report it.
  if (rewritten.new_file_no && rewritten.playlist_error.empty()) {
    logger->info(
        "overwrite_with_fallback: upload + delete succeeded, old file_no={} -> new file_no={}",
        file_no, *rewritten.new_file_no);
  }
  return rewritten;
}

}  // namespace

Result<bool> verify_title_updated(Transport& transport, std::uint8_t mem_unit,
                                  std::uint32_t file_no, const std::string& expected_title,
                                  Sleeper& sleeper) {
  VEXAN_TRY_ASSIGN(const std::optional<Bytes> raw,
                   find_slot_buffer_by_file_no(transport, mem_unit, file_no, sleeper));
  // A record that is not found is an error and not `false`: there is no title to compare.
  if (!raw) {
    return CoreError::device(
        fmt::format("verify_title_updated: file {} not found on memUnit {}", file_no, mem_unit));
  }
  VEXAN_TRY_ASSIGN(const RioFile stored, parse_rio_file(*raw));
  // The comparison is exact, so a title of 70 characters that the field cut to 64 counts as not
  // updated.
  const bool title_ok = stored.title == expected_title;
  // Flags of 0x110 pass, 0x111 would not, even with the right title.
  const bool bit0_cleared = (stored.bits & kBitsNeedsRepair) == 0;
  const bool updated = title_ok && bit0_cleared;
  rename_logger()->info(
      "verify_title_updated: file_no={} expected_title={} actual_title={} title_ok={} bits=0x{:x} "
      "bit0_cleared={} -> updated={}",
      file_no, expected_title, stored.title, title_ok, stored.bits, bit0_cleared, updated);
  return updated;
}

Result<Rewritten> overwrite_with_fallback(Transport& transport, std::uint8_t mem_unit,
                                          std::uint32_t file_no, DownloadedFile song, RioFile entry,
                                          const FreshTexts& fresh, Sleeper& sleeper,
                                          const Clock& clock) {
  const auto logger = rename_logger();
  // The date has to be set before rewritten_record copies it out of the entry.
  entry.mod_date = new_mod_date(clock, entry.mod_date);
  const std::string expected_title = entry.title;
  logger->info("overwrite_with_fallback: mem_unit={} file_no={} new title={} new mod_date={}",
               mem_unit, file_no, expected_title, entry.mod_date);

  const Bytes record = rewritten_record(song, entry, fresh);
  const Status overwritten =
      overwrite_file_with_record(transport, mem_unit, file_no, song.data, record, sleeper);
  if (!overwritten) {
    logger->warn("overwrite_with_fallback: overwrite_file failed: {}",
                 overwritten.error().display());
    // The overwrite's error ends in the log; if the fallback succeeds, the caller sees a success.
    return fall_back(transport, mem_unit, file_no, song, record, sleeper, clock);
  }
  logger->info("overwrite_with_fallback: overwrite_file returned Ok");

  const Result<bool> verified =
      verify_title_updated(transport, mem_unit, file_no, expected_title, sleeper);
  if (!verified) {
    logger->warn("overwrite_with_fallback: verify failed ({}), falling back to delete + upload",
                 verified.error().display());
    return fall_back(transport, mem_unit, file_no, song, record, sleeper, clock);
  }
  if (!verified.value()) {
    logger->warn(
        "overwrite_with_fallback: overwrite returned Ok but title NOT updated (SD card firmware "
        "bug), falling back to delete + upload");
    return fall_back(transport, mem_unit, file_no, song, record, sleeper, clock);
  }
  logger->info("overwrite_with_fallback: verified, title updated to {}", expected_title);
  // An empty result tells the caller that the song kept its number.
  return Rewritten{};
}

}  // namespace vexan::core::rename
