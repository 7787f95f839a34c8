#pragma once

#include <string>
#include <variant>

#include "core/device/transport.h"
#include "webdav/dav_path.h"
#include "webdav/listing_cache.h"

namespace vexan::webdav {

// A listing of a place of the tree, or the error text that becomes a 404 body.
using ListingResult = std::variant<Listing, std::string>;

// What is at `path` and what it contains. Root and the songs folder come from constants; the
// rest is read from the player. Nothing is written.
ListingResult list_dav_path(core::Transport& transport, const DavPath& path);

}  // namespace vexan::webdav
