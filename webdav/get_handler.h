#pragma once

#include <string_view>

#include "core/device/device_lock.h"
#include "webdav/dav_response.h"
#include "webdav/placeholders.h"

namespace vexan::webdav {

enum class GetMethod { Get, Head };

// GET and HEAD: the whole song named by a storage path or a playlist entry, as "audio/mpeg".
// The song's record comes from its unit's walk, so a GET needs no slot search. HEAD answers
// from the record alone (the song's size), without reading the song.
DavResponse handle_get(std::string_view url, GetMethod method, core::DeviceLock& device,
                       const Placeholders& placeholders);

}  // namespace vexan::webdav
