#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/device/slot_walk.h"
#include "core/device/transport.h"
#include "core/device/unit_walk_cache.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core {

// The units a change step may change; the step raises each one's generation when it ends.
class ChangedUnits {
 public:
  void add(std::uint8_t mem_unit) {
    if (UnitWalkCache::has_slot(mem_unit)) units_[mem_unit] = true;
  }
  bool contains(std::uint8_t mem_unit) const {
    return UnitWalkCache::has_slot(mem_unit) && units_[mem_unit];
  }

 private:
  std::array<bool, 2> units_{};
};

// The player as work sees it while it holds the device lock: the open transport, and the
// units' walks that the lock keeps for everyone who takes it. Made from a bare transport (as
// tests and single operations do), every walk reads the player and nothing is kept.
class HeldPlayer {
 public:
  // Implicit on purpose: an operation that only reads may be handed the transport alone.
  HeldPlayer(Transport& transport, UnitWalkCache* walks = nullptr,  // NOLINT
             ChangedUnits* changing = nullptr)
      : transport_(transport), walks_(walks), changing_(changing) {}

  Transport& transport() const { return transport_; }
  // The unit's files in slot order: its fresh walk when the lock keeps one (work that waited
  // behind a walk takes its result), else a walk made now, which is then kept. Within a change
  // step this is the unit as the step found it.
  Result<UnitFiles> files(std::uint8_t mem_unit, Sleeper& sleeper = real_sleeper(),
                          const SlotReadCallback& on_read = {}) const;
  // The unit's fresh walk when the lock keeps one, without reading the player; none otherwise.
  UnitFiles kept_files(std::uint8_t mem_unit) const {
    if (walks_ == nullptr) return nullptr;
    auto kept = walks_->fresh(mem_unit);
    return kept ? std::move(kept->files) : nullptr;
  }
  // The 2048 bytes the unit's fresh walk read from the slot of `file_no`, for a read of the
  // file that needs no slot search; none without a fresh walk that holds it, and none for a
  // unit this change step changes: a file rewritten since the walk has another size.
  std::optional<Bytes> record(std::uint8_t mem_unit, std::uint32_t file_no) const {
    if (walks_ == nullptr || (changing_ != nullptr && changing_->contains(mem_unit))) {
      return std::nullopt;
    }
    return walks_->record(mem_unit, file_no);
  }
  // The unit's generation as the lock's walks count it (0 without them).
  std::uint64_t generation(std::uint8_t mem_unit) const {
    return walks_ != nullptr ? walks_->generation(mem_unit) : 0;
  }
  // The unit's walk named a file the player no longer holds: it is dropped, and whatever was
  // made from it with it.
  void forget_walk(std::uint8_t mem_unit) const {
    if (walks_ != nullptr) walks_->invalidate(mem_unit);
  }
  // A change step found that it changes `mem_unit` too (a song replaced on one unit rewrites
  // the playlists of both): that unit's generation rises with the others' when the step ends.
  // Nothing in a read step, which changes nothing.
  void also_changes(std::uint8_t mem_unit) const {
    if (changing_ != nullptr) changing_->add(mem_unit);
  }

 private:
  Transport& transport_;
  UnitWalkCache* walks_;
  ChangedUnits* changing_;
};

}  // namespace vexan::core
