#pragma once

#include <cstdint>

#include "core/bytes.h"

namespace vexan::audio {

// A message to the audio thread.
struct AudioCommand {
  // In their fixed order.
  enum class Kind : std::uint8_t { Play, Pause, Resume, Stop };

  static AudioCommand play(core::Bytes song) { return {Kind::Play, std::move(song)}; }
  static AudioCommand pause() { return {Kind::Pause, {}}; }
  static AudioCommand resume() { return {Kind::Resume, {}}; }
  static AudioCommand stop() { return {Kind::Stop, {}}; }

  Kind kind;
  core::Bytes song;  // Play only: the whole song file, moved in
};

}  // namespace vexan::audio
