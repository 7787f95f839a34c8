#pragma once

#include <string_view>

#include "core/device/transport.h"
#include "webdav/dav_response.h"
#include "webdav/device_access.h"
#include "webdav/listing_cache.h"

namespace vexan::webdav {

inline constexpr std::string_view kAllowedMethods = "OPTIONS, PROPFIND, GET, PUT, DELETE, MKCOL";

// The one entry of every WebDAV request: chooses the handler by the exact method text. Every
// outcome, every failure included, is an answer.
DavResponse handle_request(std::string_view method, std::string_view url, std::string_view depth,
                           core::ByteView body, DeviceAccess& device, ListingCache& cache);

// PROPFIND: the listing cache first, the player only on a miss. The body is never read.
DavResponse handle_propfind(std::string_view url, std::string_view depth, DeviceAccess& device,
                            ListingCache& cache);

}  // namespace vexan::webdav
