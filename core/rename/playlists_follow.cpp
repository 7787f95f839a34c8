#include "core/rename/playlists_follow.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/device/slots.h"
#include "core/playlist/playlist_edits.h"
#include "core/playlist/playlist_reference.h"
#include "core/rename/rename_log.h"

namespace vexan::core::rename {

Status follow_song_in_playlists(Transport& transport, std::uint8_t mem_unit,
                                std::uint32_t old_file_no, std::uint32_t new_file_no,
                                Sleeper& sleeper, const Clock& clock) {
  const auto logger = rename_logger();
  const std::uint32_t old_rio_num = song_rio_num(old_file_no, mem_unit);
  const std::uint32_t new_rio_num = song_rio_num(new_file_no, mem_unit);
  std::vector<std::string> failures;
  // The song's own unit first: its playlists are the likeliest to name it.
  const std::uint8_t units[] = {mem_unit, static_cast<std::uint8_t>(mem_unit == 1 ? 0 : 1)};
  for (const std::uint8_t unit : units) {
    const Result<std::vector<RioFile>> files = list_files(transport, unit, sleeper);
    if (!files) {
      if (unit == mem_unit) {
        failures.push_back(fmt::format("memUnit {}: {}", unit, files.error().display()));
      } else {
        logger->info("overwrite_with_fallback: playlists on memUnit {} not listed: {}", unit,
                     files.error().display());
      }
      continue;
    }
    for (const RioFile& file : *files) {
      if (file.type != kFileTypePlaylist) continue;
      const Result<std::size_t> changed = playlist::renumber_playlist_entries(
          transport, file.file_no, unit, old_rio_num, new_rio_num, sleeper, clock);
      if (!changed) {
        logger->error(
            "overwrite_with_fallback: playlist {} on memUnit {} still names old file_no={}: {}",
            file.file_no, unit, old_file_no, changed.error().display());
        failures.push_back(fmt::format("playlist {} on memUnit {}: {}", file.file_no, unit,
                                       changed.error().display()));
      } else if (*changed > 0) {
        logger->info(
            "overwrite_with_fallback: playlist {} on memUnit {}: {} entries now name file_no={}",
            file.file_no, unit, *changed, new_file_no);
      }
    }
  }
  if (failures.empty()) return {};
  return CoreError::device(fmt::format("playlists not updated to file_no={}: {}", new_file_no,
                                       fmt::join(failures, "; ")));
}

}  // namespace vexan::core::rename
