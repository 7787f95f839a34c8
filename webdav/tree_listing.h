#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "core/device/held_player.h"
#include "webdav/dav_path.h"
#include "webdav/listing_cache.h"

namespace vexan::webdav {

// Why a place could not be listed: 404 for a name that is not there, 503 when the player
// could not be read, with the text of the answer.
struct ListingFailure {
  std::uint16_t status = 404;
  std::string text;
};

// A listing of a place of the tree, or why there is none.
using ListingResult = std::variant<Listing, ListingFailure>;

// What is at `path` and what it contains. Root and the songs folder come from constants; the
// rest is read from the player. Nothing is written.
ListingResult list_dav_path(const core::HeldPlayer& player, const DavPath& path);

// The 404 text of a name that its folder does not hold: the same as the listing answers.
std::string absent_name_text(const DavPath& path);

}  // namespace vexan::webdav
