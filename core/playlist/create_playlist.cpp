/*
 * Builds the bytes and the record of a playlist without entries and passes both to the general
 * upload, whose assigned file number becomes the answer.
 */
#include "core/playlist/create_playlist.h"

#include "core/device/host_time.h"
#include "core/protocol/fidl.h"
#include "core/protocol/file_record.h"
#include "core/upload/upload_new_file.h"

namespace vexan::core::playlist {

Result<CreatedPlaylist> create_playlist(const HeldPlayer& player, std::uint8_t mem_unit,
                                        std::string_view name, Sleeper& sleeper,
                                        const Clock& clock) {
  const Bytes content = serialize_fidl({});
  RioFile record;
  record.name = std::string(name);
  record.title = std::string(name);
  // Measured from the serialized bytes, 12 for an empty list, so record and content agree.
  record.size = static_cast<std::uint32_t>(content.size());
  record.mod_date = mod_date_now(clock);
  record.type = kFileTypePlaylist;
  // An upload error returns from here.
  VEXAN_TRY_ASSIGN(const StoredFile stored,
                   upload_new_file(player, mem_unit, content, record, {}, sleeper));
  return CreatedPlaylist{.file_no = stored.file_no, .name = std::string(name), .size = record.size};
}

}  // namespace vexan::core::playlist
