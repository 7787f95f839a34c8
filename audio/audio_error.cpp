/*
 * Renders an audio error as text by putting its kind's fixed prefix before the stored message.
 */
#include "audio/audio_error.h"

#include <fmt/format.h>

namespace vexan::audio {

std::string AudioError::display() const {
  switch (kind_) {
    case Kind::Decode:
      return fmt::format("decode error: {}", text_);
    case Kind::Playback:
      return fmt::format("playback error: {}", text_);
  }
  return text_;
}

}  // namespace vexan::audio
