#pragma once

#include <nlohmann/json.hpp>

#include "audio/playback_state.h"

namespace vexan::audio {

// {"is_playing":…,"position":…,"duration":…,"is_loading":…} in this order. Each number is
// the shortest text that reads back as the same 32-bit float, always with a decimal point
// (12.5, 215.0, 0.0); a value that is not finite is null.
nlohmann::ordered_json playback_state_to_json(const PlaybackState& state);

}  // namespace vexan::audio
