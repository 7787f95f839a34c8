#pragma once

#include <string_view>

#include "webdav/dav_response.h"
#include "webdav/device_access.h"
#include "webdav/placeholders.h"

namespace vexan::webdav {

// GET and HEAD: the whole song named by a storage path or a playlist entry, as "audio/mpeg".
// HEAD reads the song too; the exchange leaves its body out.
DavResponse handle_get(std::string_view url, core::DeviceLock& device,
                       const Placeholders& placeholders);

}  // namespace vexan::webdav
