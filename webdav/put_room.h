#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "core/device/transport.h"
#include "core/protocol/mem_record.h"
#include "webdav/dav_path.h"
#include "webdav/dav_response.h"

namespace vexan::webdav {

// The free space a PUT's body is counted against: a body of known length before it is read,
// a chunked one as it arrives, so that no body the unit cannot hold is taken in whole.
class PutRoom {
 public:
  // No limit: the PUT writes to no unit, or the unit is absent (the upload refuses that).
  PutRoom() = default;
  PutRoom(core::RioMem mem, std::uint8_t mem_unit) : mem_(mem), mem_unit_(mem_unit) {}

  // 507 with the upload's own text when `length` body bytes cannot be stored.
  std::optional<DavResponse> refuse(std::uint64_t length) const;

 private:
  std::optional<core::RioMem> mem_;
  std::uint8_t mem_unit_ = 0;
};

// The unit a PUT to `path` uploads into; none when it uploads nothing.
std::optional<std::uint8_t> put_unit(const DavPath& path);
// Reads the room of `mem_unit`; 503 with the error's text when its record cannot be read.
std::variant<PutRoom, DavResponse> read_put_room(core::Transport& transport, std::uint8_t mem_unit);

}  // namespace vexan::webdav
