#pragma once

#include <optional>

#include "webdav/dav_request.h"
#include "webdav/dav_response.h"
#include "webdav/dav_share.h"

namespace vexan::webdav {

// LOCK: an exclusive write lock held in memory, or the refresh of one (no body, its token in
// If). Answers the lockdiscovery document and the Lock-Token header.
DavResponse handle_lock(const DavRequest& request, WriteLocks& locks);
// UNLOCK: 204 for a token that locks the path, 409 otherwise.
DavResponse handle_unlock(const DavRequest& request, WriteLocks& locks);
// PROPPATCH: 207 with a status for each property named; nothing is stored (the tree's dates
// and names come from the player).
DavResponse handle_proppatch(const DavRequest& request);

// 423 for a PUT, DELETE or PROPPATCH of a locked path whose If header lacks the lock's token.
std::optional<DavResponse> locked_refusal(const DavRequest& request, const WriteLocks& locks);

}  // namespace vexan::webdav
