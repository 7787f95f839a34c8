#include "webdav/name_lookup.h"

#include "core/device/slots.h"
#include "webdav/dav_entry.h"

namespace vexan::webdav {

std::optional<std::uint32_t> find_song_file_no(core::Transport& transport, std::string_view name,
                                               std::uint8_t mem_unit) {
  const auto files = core::list_files(transport, mem_unit);
  if (!files) return std::nullopt;
  for (const core::RioFile& file : *files) {
    if (file.type == core::kFileTypeMpg3 && strip_device_prefix(file.name) == name) {
      return file.file_no;
    }
  }
  return std::nullopt;
}

std::optional<PlaylistLocation> find_playlist_file(core::Transport& transport,
                                                   std::string_view name) {
  for (const std::uint8_t unit : {std::uint8_t{0}, std::uint8_t{1}}) {
    const auto files = core::list_files(transport, unit);
    if (!files) continue;
    for (const core::RioFile& file : *files) {
      if (file.type == core::kFileTypePlaylist && file.name == name) {
        return PlaylistLocation{file.file_no, unit};
      }
    }
  }
  return std::nullopt;
}

}  // namespace vexan::webdav
