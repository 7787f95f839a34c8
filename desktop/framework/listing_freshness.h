#pragma once

#include "core/device/unit_walk_cache.h"

namespace vexan::desktop {

// How long a listing of a memory unit answers for the player: as long as the unit's walk.
using core::kListingFreshFor;
using core::listing_is_fresh;

}  // namespace vexan::desktop
