#include "core/rename/overwrite_with_fallback.h"

#include <utility>

#include <fmt/format.h>

#include "core/device/delete.h"
#include "core/device/host_time.h"
#include "core/device/slots.h"
#include "core/device/upload.h"
#include "core/rename/playlists_follow.h"
#include "core/rename/rename_log.h"

namespace vexan::core::rename {
namespace {

// A clock before 1970 cannot give a date; one more than the old date still tells the new
// copy apart in the fallback's file-number search.
std::uint32_t new_mod_date(const Clock& clock, std::uint32_t old_mod_date) {
  const Result<std::uint32_t> seconds = unix_seconds(clock);
  return seconds.ok() ? seconds.value() : old_mod_date + 1;
}

// Stores the song as a new file and answers the number the player gave it.
Result<std::uint32_t> store_again(Transport& transport, std::uint8_t mem_unit,
                                  const DownloadedFile& song, const RioFile& entry,
                                  Sleeper& sleeper) {
  VEXAN_TRY(
      upload_file(transport, mem_unit, song.data, entry, ByteView(song.raw_record), {}, sleeper));
  return aborting_on_failure(
      transport, [&] { return find_uploaded_file_no(transport, mem_unit, entry, sleeper); });
}

Result<Rewritten> fall_back(Transport& transport, std::uint8_t mem_unit, std::uint32_t file_no,
                            const DownloadedFile& song, const RioFile& entry, Sleeper& sleeper,
                            const Clock& clock) {
  const auto logger = rename_logger();
  logger->info("overwrite_with_fallback: fallback to upload-then-delete, file_no={}", file_no);
  Result<std::uint32_t> stored = store_again(transport, mem_unit, song, entry, sleeper);
  if (!stored) {
    logger->error(
        "overwrite_with_fallback: upload failed ({}), keeping original file_no={} (NOT deleted)",
        stored.error().display(), file_no);
    return std::move(stored).error();
  }
  const std::uint32_t new_file_no = stored.value();
  // The search matches by size, type and date, which the old file may share after an
  // overwrite that kept only its title; a match under the old number proves no new copy, and
  // deleting it could lose the only one.
  if (new_file_no == file_no) {
    const std::string text = fmt::format(
        "overwrite_with_fallback: the new copy could not be told apart from file_no={}; "
        "original kept (NOT deleted)",
        file_no);
    logger->error("{}", text);
    return CoreError::device(text);
  }
  logger->info(
      "overwrite_with_fallback: upload succeeded (new file_no={}), deleting old file_no={}",
      new_file_no, file_no);
  VEXAN_TRY(delete_file(transport, mem_unit, file_no, sleeper));
  logger->info(
      "overwrite_with_fallback: upload + delete succeeded, old file_no={} -> new file_no={}",
      file_no, new_file_no);
  Rewritten rewritten{.new_file_no = new_file_no, .playlist_error = {}};
  // Playlists name songs by number: without this the song would drop out of every one.
  if (const Status followed =
          follow_song_in_playlists(transport, mem_unit, file_no, new_file_no, sleeper, clock);
      !followed) {
    logger->error("overwrite_with_fallback: {}", followed.error().display());
    rewritten.playlist_error = followed.error().display();
  }
  return rewritten;
}

}  // namespace

std::string playlist_note(const Rewritten& rewritten) {
  if (rewritten.playlist_error.empty()) return {};
  return fmt::format("已改写，但歌单未能指向新文件：{}", rewritten.playlist_error);
}

Result<bool> verify_title_updated(Transport& transport, std::uint8_t mem_unit,
                                  std::uint32_t file_no, const std::string& expected_title,
                                  Sleeper& sleeper) {
  VEXAN_TRY_ASSIGN(const std::optional<Bytes> raw,
                   find_slot_buffer_by_file_no(transport, mem_unit, file_no, sleeper));
  if (!raw) {
    return CoreError::device(
        fmt::format("verify_title_updated: file {} not found on memUnit {}", file_no, mem_unit));
  }
  VEXAN_TRY_ASSIGN(const RioFile stored, parse_rio_file(*raw));
  const bool title_ok = stored.title == expected_title;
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
                                          Sleeper& sleeper, const Clock& clock) {
  const auto logger = rename_logger();
  entry.mod_date = new_mod_date(clock, entry.mod_date);
  const std::string expected_title = entry.title;
  logger->info("overwrite_with_fallback: mem_unit={} file_no={} new title={} new mod_date={}",
               mem_unit, file_no, expected_title, entry.mod_date);

  const Status overwritten = overwrite_file(transport, mem_unit, file_no, song.data, entry,
                                            ByteView(song.raw_record), sleeper);
  if (!overwritten) {
    logger->warn("overwrite_with_fallback: overwrite_file failed: {}",
                 overwritten.error().display());
    return fall_back(transport, mem_unit, file_no, song, entry, sleeper, clock);
  }
  logger->info("overwrite_with_fallback: overwrite_file returned Ok");

  const Result<bool> verified =
      verify_title_updated(transport, mem_unit, file_no, expected_title, sleeper);
  if (!verified) {
    logger->warn("overwrite_with_fallback: verify failed ({}), falling back to delete + upload",
                 verified.error().display());
    return fall_back(transport, mem_unit, file_no, song, entry, sleeper, clock);
  }
  if (!verified.value()) {
    logger->warn(
        "overwrite_with_fallback: overwrite returned Ok but title NOT updated (SD card firmware "
        "bug), falling back to delete + upload");
    return fall_back(transport, mem_unit, file_no, song, entry, sleeper, clock);
  }
  logger->info("overwrite_with_fallback: verified, title updated to {}", expected_title);
  return Rewritten{};
}

}  // namespace vexan::core::rename
