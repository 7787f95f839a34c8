#include "core/device/held_player.h"

#include "core/device/slots.h"

namespace vexan::core {

Result<UnitFiles> HeldPlayer::files(std::uint8_t mem_unit, Sleeper& sleeper,
                                    const SlotReadCallback& on_read) const {
  if (walks_ == nullptr) {
    VEXAN_TRY_ASSIGN(std::vector<RioFile> files,
                     list_files(transport_, mem_unit, sleeper, on_read));
    return std::make_shared<const std::vector<RioFile>>(std::move(files));
  }
  // Kept with the slots' bytes, so that a read of a file it holds needs no slot search.
  const auto walk_now = [&] {
    return list_files_and_records(transport_, mem_unit, sleeper, on_read);
  };
  VEXAN_TRY_ASSIGN(UnitWalk walk, walks_->fresh_or_walk(mem_unit, walk_now));
  return std::move(walk.files);
}

}  // namespace vexan::core
