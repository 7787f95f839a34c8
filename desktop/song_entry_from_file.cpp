/*
 * Copies a file record into a page entry, with bit_rate as stored; mem_unit stays 0 until the
 * caller sets the unit.
 */
#include "desktop/song_entry_from_file.h"

namespace vexan::desktop {

SongEntry song_entry_from_file(const core::RioFile& file) {
  return SongEntry{
      .file_no = file.file_no,
      .size = file.size,
      .time = file.time,
      .name = file.name,
      .title = file.title,
      .artist = file.artist,
      .album = file.album,
      .bit_rate = file.bit_rate,
      .mem_unit = 0,
  };
}

}  // namespace vexan::desktop
