#include "webdav/player_access.h"

#include "core/device/slots.h"

namespace vexan::webdav {

core::Result<core::UnitFiles> PlayerAccess::files(std::uint8_t mem_unit) const {
  core::UnitWalkCache* walks = device_ != nullptr ? device_->walk_cache() : nullptr;
  if (walks != nullptr) {
    if (auto walk = walks->fresh(mem_unit)) return std::move(walk->files);
  }
  VEXAN_TRY_ASSIGN(std::vector<core::RioFile> files, core::list_files(transport_, mem_unit));
  core::UnitFiles shared = std::make_shared<const std::vector<core::RioFile>>(std::move(files));
  if (walks != nullptr) walks->store(mem_unit, shared);
  return shared;
}

void PlayerAccess::changed(std::uint8_t mem_unit) const {
  if (device_ != nullptr) device_->invalidate_song_cache(mem_unit);
}

}  // namespace vexan::webdav
