/*
 * Serves a unit's file list from the walks kept behind the device lock, or by walking the player
 * on the spot. Both ways return one shared, read-only list.
 */
#include "webdav/player_access.h"

#include "core/device/slots.h"

namespace vexan::webdav {

core::Result<core::UnitFiles> PlayerAccess::files(std::uint8_t mem_unit) const {
  const auto walk_now = [&] { return core::list_files(transport_, mem_unit); };
  core::UnitWalkCache* walks = device_ != nullptr ? device_->walk_cache() : nullptr;
  if (walks == nullptr) {
    VEXAN_TRY_ASSIGN(std::vector<core::RioFile> files, walk_now());
    return std::make_shared<const std::vector<core::RioFile>>(std::move(files));
  }
  VEXAN_TRY_ASSIGN(core::UnitWalk walk, walks->fresh_or_walk(mem_unit, walk_now));
  return std::move(walk.files);
}

void PlayerAccess::changed(std::uint8_t mem_unit) const {
  // Without a lock no walk was kept, so nothing can be stale.
  if (device_ != nullptr) device_->invalidate_song_cache(mem_unit);
}

}  // namespace vexan::webdav
