#pragma once

#include <string_view>

#include "core/bytes.h"
#include "webdav/dav_request.h"
#include "webdav/dav_response.h"
#include "webdav/dav_share.h"
#include "webdav/device_access.h"

namespace vexan::webdav {

// Every method the share serves.
inline constexpr std::string_view kAllowedMethods =
    "OPTIONS, PROPFIND, PROPPATCH, GET, HEAD, PUT, DELETE, MKCOL, LOCK, UNLOCK";

// The one entry of every WebDAV request: chooses the handler by the exact method text. Every
// outcome, every failure included, is an answer.
DavResponse handle_request(const DavRequest& request, core::DeviceLock& device, DavShare& share);

// PROPFIND: the listing cache first, the player only on a miss. The body is never read.
DavResponse handle_propfind(std::string_view url, std::string_view depth, core::DeviceLock& device,
                            DavShare& share);

}  // namespace vexan::webdav
