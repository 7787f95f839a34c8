#include "core/rename/rename_song.h"

#include <utility>

#include <fmt/format.h>

#include "core/device/download.h"
#include "core/rename/overwrite_with_fallback.h"
#include "core/rename/rename_log.h"

namespace vexan::core::rename {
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
  RioFile entry = song.record;
  entry.title = new_title;
  logger->info("rename_song_title: parsed.title set to {}, parsed.name={}", entry.title,
               entry.name);
  return overwrite_with_fallback(transport, mem_unit, file_no, std::move(song), std::move(entry),
                                 sleeper, clock);
}

Result<Rewritten> repair_song_encoding(Transport& transport, std::uint8_t mem_unit,
                                       std::uint32_t file_no, Sleeper& sleeper,
                                       const Clock& clock) {
  VEXAN_TRY_ASSIGN(DownloadedFile song,
                   download_whole_file(transport, mem_unit, file_no, "song", sleeper));
  RioFile entry = song.record;
  entry.bits &= ~kBitsNeedsRepair;
  rename_logger()->info(
      "repair_song_encoding: mem_unit={} file_no={} title={} bits 0x{:x} -> 0x{:x} (bit0 cleared)",
      mem_unit, file_no, song.record.title, song.record.bits, entry.bits);
  return overwrite_with_fallback(transport, mem_unit, file_no, std::move(song), std::move(entry),
                                 sleeper, clock);
}

}  // namespace vexan::core::rename
