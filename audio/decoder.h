#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "audio/audio_error.h"
#include "core/bytes.h"

namespace vexan::audio {

// One song being decoded: interleaved 32-bit float samples at the song's own rate and channel
// count, produced on demand.
class Decoder {
 public:
  virtual ~Decoder() = default;

  virtual int channels() const = 0;
  virtual int sample_rate() const = 0;
  // Whole seconds of the song as its headers tell; 0 when they do not.
  virtual std::uint32_t duration_secs() const = 0;
  // Whether this is the MPEG audio decoder.
  virtual bool mpeg() const { return false; }
  // Fills `samples` (a whole number of frames) from where the last call stopped; answers the
  // number of samples written, 0 at the end of the song or after an error in the data.
  virtual std::size_t read(std::span<float> samples) = 0;
};

// The first decoder, in the order WAV, FLAC, Ogg Vorbis, MP3, that accepts the song's
// headers; only the headers are read here. A Decode error when none does.
AudioResult<std::unique_ptr<Decoder>> open_decoder(core::Bytes song);

}  // namespace vexan::audio
