#pragma once

#include <optional>
#include <string_view>

#include "core/bytes.h"
#include "webdav/dav_path.h"
#include "webdav/dav_response.h"
#include "webdav/dav_share.h"
#include "webdav/device_access.h"
#include "webdav/put_conditions.h"
#include "webdav/put_room.h"

namespace vexan::webdav {

// The methods that change the player. Each runs in one change step of the device lock, from
// before it judges the path until its last exchange, and names each unit before it changes it,
// so that the unit's generation rises however the method ends: no listing made before the
// change answers after it.

// Uploads the body as a new song into a storage folder, or into internal memory and then
// into a playlist.
// A 0-byte PUT of a new song name in a storage folder makes a placeholder that the server
// holds until content arrives for it.
// A song name that holds songs already is replaced: the new song first, then the old ones go
// (their playlists following the new one). The conditions are judged against the name's
// current song; 412 when they fail, with nothing written.
DavResponse handle_put(std::string_view url, core::ByteView body, const PutConditions& conditions,
                       core::DeviceLock& device, DavShare& share);
// 400 for a PUT whose song name the file record cannot hold; nothing when it can, or when
// the path uploads nothing.
std::optional<DavResponse> refuse_put_name(const DavPath& path, std::string_view file_name);
// What can be judged of a PUT before its body is read, under one hold of the device lock: a
// name the record cannot hold (400) and a body larger than the unit's free space (507), so
// that such a body is never taken in. No refusal when the PUT may go on. A body whose length
// is not known yet (chunked) is counted against `room` as it arrives; one of known length was
// counted whole here, and `room` sets it no further limit.
struct PutPrecheck {
  std::optional<DavResponse> refused;
  PutRoom room;
};
PutPrecheck precheck_put(std::string_view url, std::optional<std::uint64_t> content_length,
                         core::DeviceLock& device);
// Deletes a song or a playlist, or removes a song's entries from a playlist.
DavResponse handle_delete(std::string_view url, core::DeviceLock& device, DavShare& share);
// Creates an empty playlist in internal memory.
DavResponse handle_mkcol(std::string_view url, core::DeviceLock& device);

}  // namespace vexan::webdav
