#pragma once

#include <memory>

#include "audio/decoder.h"

namespace vexan::audio {

// WAV (RIFF, WAVE_FORMAT_EXTENSIBLE, RF64), FLAC and Ogg Vorbis through libsndfile. A Decode
// error names why the data was declined.
AudioResult<std::unique_ptr<Decoder>> open_sndfile_decoder(std::shared_ptr<const core::Bytes> song);

}  // namespace vexan::audio
