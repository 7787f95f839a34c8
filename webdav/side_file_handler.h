#pragma once

#include <optional>

#include "webdav/dav_request.h"
#include "webdav/dav_response.h"
#include "webdav/dav_share.h"
#include "webdav/listing_cache.h"

namespace vexan::webdav {

// The answer to a PUT, GET, HEAD, DELETE or PROPFIND of a desktop metadata file, served from
// the server's memory without the player; nothing when the request names no such file.
std::optional<DavResponse> handle_side_file(const DavRequest& request, DavShare& share);

// Appends the metadata files held inside the listed folder to its members.
void append_side_files(const SideFiles& side_files, Listing& listing);

}  // namespace vexan::webdav
