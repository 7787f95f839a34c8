#pragma once

#include <cstdint>
#include <optional>

#include "core/core_error.h"

namespace vexan::webdav {

// The statuses of answers to failed device operations, by the failure's kind and refusal; the
// one place where a failure becomes a status.

// The status a refusal answers wherever it arises: no player 503, a unit that cannot hold the
// file (no room, every slot taken) 507. None for any other failure.
inline std::optional<std::uint16_t> refusal_status(const core::CoreError& error) {
  using Refusal = core::CoreError::Refusal;
  switch (error.refused()) {
    case Refusal::NoPlayer:
      return 503;
    case Refusal::NoSpace:
    case Refusal::UnitFull:
      return 507;
    case Refusal::NotMpeg:
      return 415;
    case Refusal::NotOnPlayer:
    case Refusal::None:
      return std::nullopt;
  }
  return std::nullopt;
}

// A failure of the link or of the player is 503, so that clients retry instead of taking the
// file for deleted; any other failure keeps the status the caller gives.
inline std::uint16_t failure_status(const core::CoreError& error, std::uint16_t otherwise) {
  using Kind = core::CoreError::Kind;
  if (const auto refused = refusal_status(error)) return *refused;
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
  if (const auto refused = refusal_status(error)) return *refused;
  return error.kind() == core::CoreError::Kind::Usb ? 503 : otherwise;
}

// A failed upload: its refusal's status, else 500.
inline std::uint16_t upload_failure_status(const core::CoreError& error) {
  return refusal_status(error).value_or(500);
}

}  // namespace vexan::webdav
