#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

#include "core/device/slot_listing.h"
#include "core/protocol/file_record.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core {

// How long a walk of a memory unit answers for the player.
inline constexpr std::chrono::seconds kListingFreshFor{10};

// Whether a listing made at `listed_at` still answers at `now`, for `fresh_for`. A clock that
// reads earlier than the listing counts as no time passed.
inline bool listing_is_fresh(std::chrono::steady_clock::time_point listed_at,
                             std::chrono::steady_clock::time_point now,
                             std::chrono::steady_clock::duration fresh_for = kListingFreshFor) {
  const auto elapsed =
      now < listed_at ? std::chrono::steady_clock::duration::zero() : now - listed_at;
  return elapsed < fresh_for;
}

// The records of one slot walk, shared with everyone who reads them.
using UnitFiles = std::shared_ptr<const std::vector<RioFile>>;

// One unit's last walk, with the unit's generation when it was stored.
struct UnitWalk {
  UnitFiles files;
  std::uint64_t generation = 0;
};

// The last slot walk of memory units 0 and 1 (every record list_files gave, in slot order),
// kept beside the device lock so that the command layer and the WebDAV share read one walk:
// a caller that waited for the lock behind a walk takes its result. Fresh for
// kListingFreshFor. Each unit has a generation, which every attempt to change the unit raises
// (and its walk goes with it), so that whatever was made from a walk can tell that it no
// longer answers by the generation it was made at. Its lock is a leaf: nothing else is taken
// under it.
class UnitWalkCache {
 public:
  // `fresh_for` of zero keeps no walk fresh, for a lock that is to read the player every time.
  explicit UnitWalkCache(const MonotonicClock& clock,
                         std::chrono::steady_clock::duration fresh_for = kListingFreshFor)
      : clock_(clock), fresh_for_(fresh_for) {}

  static bool has_slot(std::uint8_t mem_unit) { return mem_unit < 2; }
  // The clock the walks' freshness is read on.
  const MonotonicClock& clock() const { return clock_; }

  // The unit's last walk while it is fresh; none otherwise.
  std::optional<UnitWalk> fresh(std::uint8_t mem_unit) const;
  // The unit's fresh walk, or else the records `walk` reads now, which are then stored. Called
  // with the device lock held, so that a caller that waited behind a walk takes its result.
  template <class Walk>
  Result<UnitWalk> fresh_or_walk(std::uint8_t mem_unit, Walk&& walk);
  // Stores a walk made now and answers the unit's generation. Units without a slot are left
  // alone. A walk stored with the slots' bytes answers `record` too.
  std::uint64_t store(std::uint8_t mem_unit, std::vector<RioFile> files);
  std::uint64_t store(std::uint8_t mem_unit, UnitFiles files);
  std::uint64_t store(std::uint8_t mem_unit, SlotListing listing);
  // The 2048 bytes the unit's fresh walk read from the slot of `file_no` (the first slot that
  // holds it), exactly as the player sent them; none when there is no fresh walk with the
  // slots' bytes, or it holds no such file.
  std::optional<Bytes> record(std::uint8_t mem_unit, std::uint32_t file_no) const;
  // The unit was changed, or may have been: its walk goes and its generation rises.
  void invalidate(std::uint8_t mem_unit);
  // The same for both units (the player was closed, or another one opened).
  void clear();
  bool filled(std::uint8_t mem_unit) const;
  // How many times the unit was changed (0 for a unit without a slot).
  std::uint64_t generation(std::uint8_t mem_unit) const;

 private:
  // Kept without their trailing zeros: most of a record is, and it is put back on the way out.
  using Records = std::shared_ptr<const std::vector<Bytes>>;
  struct Slot {
    UnitFiles files;
    Records records;
    std::chrono::steady_clock::time_point walked_at;
    std::uint64_t generation = 0;
  };
  std::uint64_t store(std::uint8_t mem_unit, UnitFiles files, Records records);

  static Records trimmed_records(std::vector<Bytes> records);

  const MonotonicClock& clock_;
  const std::chrono::steady_clock::duration fresh_for_;
  mutable std::mutex mutex_;
  std::array<Slot, 2> slots_;
};

template <class Walk>
Result<UnitWalk> UnitWalkCache::fresh_or_walk(std::uint8_t mem_unit, Walk&& walk) {
  if (auto kept = fresh(mem_unit)) return std::move(*kept);
  VEXAN_TRY_ASSIGN(auto walked, walk());
  if constexpr (std::is_same_v<decltype(walked), SlotListing>) {
    UnitFiles shared = std::make_shared<const std::vector<RioFile>>(std::move(walked.files));
    const std::uint64_t generation =
        store(mem_unit, shared, trimmed_records(std::move(walked.records)));
    return UnitWalk{std::move(shared), generation};
  } else {
    UnitFiles shared = std::make_shared<const std::vector<RioFile>>(std::move(walked));
    const std::uint64_t generation = store(mem_unit, shared);
    return UnitWalk{std::move(shared), generation};
  }
}

}  // namespace vexan::core
