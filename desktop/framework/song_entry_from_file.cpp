/*
 * Fills a page entry from a file record, with unit 0.
 */
#include "desktop/framework/song_entry_from_file.h"

namespace vexan::desktop {

SongEntry song_entry_from_file(const core::RioFile& file) {
  return song_entry_of(file, 0);
}

}  // namespace vexan::desktop
