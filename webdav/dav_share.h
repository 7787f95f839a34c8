#pragma once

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
};

}  // namespace vexan::webdav
