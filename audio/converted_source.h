#pragma once

#include <memory>

#include "audio/decoder.h"
#include "audio/sound_source.h"

namespace vexan::audio {

// Decodes a song as the output asks for it and resamples and remixes it into the output's
// format. A Decode error when the conversion cannot be set up for the song's layout.
AudioResult<std::unique_ptr<SoundSource>> make_converted_source(std::unique_ptr<Decoder> decoder,
                                                                OutputFormat output);

}  // namespace vexan::audio
