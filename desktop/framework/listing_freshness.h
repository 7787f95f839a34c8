#pragma once

#include <chrono>

namespace vexan::desktop {

// How long a listing of a memory unit answers for the player.
inline constexpr std::chrono::seconds kListingFreshFor{10};

// Whether a listing made at `listed_at` still answers at `now`. A clock that reads earlier
// than the listing counts as no time passed.
inline bool listing_is_fresh(std::chrono::steady_clock::time_point listed_at,
                             std::chrono::steady_clock::time_point now) {
  const auto elapsed =
      now < listed_at ? std::chrono::steady_clock::duration::zero() : now - listed_at;
  return elapsed < kListingFreshFor;
}

}  // namespace vexan::desktop
