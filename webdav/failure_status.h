#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/core_error.h"
#include "webdav/dav_response.h"

namespace vexan::webdav {

// The one place where a failed operation becomes an HTTP status: by the failure's refusal, then
// by its kind, then by what the failed step was to the request.

// What the failed step was to the request. It decides the status of a failure that is neither a
// refusal nor a thing that is not there.
enum class FailedStep : std::uint8_t {
  // A read the answer is made from (a walk, a memory record): any failure is 503, so that a
  // client tries again instead of taking what it asked for as gone.
  Read,
  // An operation on one file (a download, a delete, a playlist's read): a failure of the link or
  // of the player is 503, any other 500.
  Operation,
  // A change that makes or moves files (a new playlist, playlists following a new copy): a
  // failed link is 503; a failure the player reported stays 500.
  Change,
  // Storing a song: 500, for the song may be on the player all the same.
  Upload,
};

// A refusal answers its status wherever it arises: no player 503, a unit that cannot hold the
// file (no room, every slot taken) 507, data that is not MPEG audio 415.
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

inline std::uint16_t failure_status(const core::CoreError& error, FailedStep step) {
  using Kind = core::CoreError::Kind;
  if (const auto refused = refusal_status(error)) return *refused;
  // A playlist, song or entry that is not there: the resource is missing, the server is not.
  if (error.kind() == Kind::FileNotFound) return 404;
  switch (step) {
    case FailedStep::Read:
      return 503;
    case FailedStep::Operation:
      switch (error.kind()) {
        case Kind::Usb:
        case Kind::Magic:
        case Kind::Device:
        case Kind::Io:
          return 503;
        default:
          return 500;
      }
    case FailedStep::Change:
      return error.kind() == Kind::Usb ? 503 : 500;
    case FailedStep::Upload:
      return 500;
  }
  return 500;
}

// A change that stood only in part (a song stored while an old copy it was to replace had to
// stay): 500, so that the client tries again rather than trust a replacement that did not happen.
inline constexpr std::uint16_t kPartlyDoneStatus = 500;

// The text answer of a failure: its status, and its display text behind `prefix`.
inline DavResponse failure_answer(const core::CoreError& error, FailedStep step,
                                  std::string_view prefix = {}) {
  return text_answer(failure_status(error, step), std::string(prefix) + error.display());
}

}  // namespace vexan::webdav
