#include "core/playlist/playlist_edits.h"

#include <fmt/format.h>

#include "core/device/download.h"
#include "core/device/host_time.h"
#include "core/device/upload.h"
#include "core/playlist/playlist_reference.h"
#include "core/protocol/fidl.h"
#include "core/upload/precheck_space.h"

namespace vexan::core::playlist {
namespace {

std::uint32_t flags_word(const std::array<std::uint8_t, 3>& sflags) {
  return static_cast<std::uint32_t>(sflags[0]) | static_cast<std::uint32_t>(sflags[1]) << 8 |
         static_cast<std::uint32_t>(sflags[2]) << 16;
}

}  // namespace

Status add_song_to_playlist(Transport& transport, std::uint32_t song_file_no,
                            std::uint8_t song_mem_unit, std::uint32_t playlist_file_no,
                            std::uint8_t playlist_mem_unit, std::array<std::uint8_t, 3> sflags,
                            Sleeper& sleeper, const Clock& clock) {
  VEXAN_TRY_ASSIGN(DownloadedFile playlist,
                   download_whole_file(transport, playlist_mem_unit, playlist_file_no,
                                       "playlist file", sleeper));
  VEXAN_TRY_ASSIGN(const Bytes content,
                   append_fidl_entry(playlist.data, song_rio_num(song_file_no, song_mem_unit),
                                     flags_word(sflags)));
  VEXAN_TRY(precheck_space(transport, playlist_mem_unit, content.size(), sleeper));
  playlist.record.size = static_cast<std::uint32_t>(content.size());
  playlist.record.mod_date = mod_date_now(clock);
  return overwrite_file(transport, playlist_mem_unit, playlist_file_no, content, playlist.record,
                        playlist.raw_record, sleeper);
}

Status repair_playlist_encoding(Transport& transport, std::uint32_t playlist_file_no,
                                std::uint8_t mem_unit, Sleeper& sleeper, const Clock& clock) {
  VEXAN_TRY_ASSIGN(
      DownloadedFile playlist,
      download_whole_file(transport, mem_unit, playlist_file_no, "playlist file", sleeper));
  playlist.record.mod_date = mod_date_now(clock);
  return overwrite_file(transport, mem_unit, playlist_file_no, playlist.data, playlist.record,
                        playlist.raw_record, sleeper);
}

}  // namespace vexan::core::playlist
