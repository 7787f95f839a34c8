#pragma once

#include "core/device/unit_walk_cache.h"
#include "core/time.h"
#include "webdav/listing_cache.h"
#include "webdav/placeholders.h"
#include "webdav/side_files.h"
#include "webdav/write_locks.h"

namespace vexan::webdav {

// What the request threads share besides the device: the listing cache, the write locks, the
// placeholders of songs announced empty and the desktop metadata files. Nothing of it reaches
// the player.
struct DavShare {
  explicit DavShare(const core::MonotonicClock& clock = core::steady_clock())
      : cache(clock), locks(clock), placeholders(clock) {}

  ListingCache cache;
  WriteLocks locks;
  Placeholders placeholders;
  SideFiles side_files;

  // What a listing made now is made from: the units' walks as `walks` has them, and what the
  // share holds itself.
  ListingStamp stamp(const core::UnitWalkCache& walks) const {
    return ListingStamp{
        {walks.generation(0), walks.generation(1), placeholders.changes(), side_files.changes()}};
  }
};

}  // namespace vexan::webdav
