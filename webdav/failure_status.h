#pragma once

#include <cstdint>

#include "core/core_error.h"

namespace vexan::webdav {

// The status of an answer to a failed device operation. A failure of the link or of the
// player is 503, so that clients retry instead of taking the file for deleted; any other
// failure keeps the status the caller gives.
inline std::uint16_t failure_status(const core::CoreError& error, std::uint16_t otherwise) {
  using Kind = core::CoreError::Kind;
  switch (error.kind()) {
    case Kind::Usb:
    case Kind::Magic:
    case Kind::Device:
    case Kind::Io:
      return 503;
    default:
      return otherwise;
  }
}

// The same where the player's own refusals (a full unit, say) stay the caller's status: only a
// failed link is 503.
inline std::uint16_t link_failure_status(const core::CoreError& error, std::uint16_t otherwise) {
  return error.kind() == core::CoreError::Kind::Usb ? 503 : otherwise;
}

}  // namespace vexan::webdav
