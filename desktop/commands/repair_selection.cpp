/*
 * Narrows one unit's listing to the songs whose flag bits ask for an encoding repair.
 */
#include "desktop/commands/repair_selection.h"

#include "core/rename/unit_songs.h"

namespace vexan::desktop {

RepairSelection select_marked_songs(const std::vector<core::RioFile>& records,
                                    std::uint8_t mem_unit) {
  RepairSelection selection;
  for (const core::RioFile& record : records) {
    auto item = core::rename::mp3_title_stems(record, mem_unit);
    if (!item) continue;
    // Counted before the mark is tested, so songs minus marked.size() is the number skipped.
    ++selection.songs;
    if ((record.bits & core::kBitsNeedsRepair) == 0) continue;
    selection.marked.push_back({std::move(*item), record.bits});
  }
  return selection;
}

}  // namespace vexan::desktop
