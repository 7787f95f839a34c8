#include "audio/playback_state_json.h"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

namespace vexan::audio {
namespace {

// The JSON writer prints doubles in their shortest form; the double nearest to a float's
// shortest decimal text prints as that same text.
nlohmann::ordered_json float_number(float value) {
  if (!std::isfinite(value)) return nullptr;
  return std::strtod(fmt::format("{}", value).c_str(), nullptr);
}

}  // namespace

nlohmann::ordered_json playback_state_to_json(const PlaybackState& state) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["is_playing"] = state.is_playing;
  json["position"] = float_number(state.position);
  json["duration"] = float_number(state.duration);
  json["is_loading"] = state.is_loading;
  return json;
}

}  // namespace vexan::audio
