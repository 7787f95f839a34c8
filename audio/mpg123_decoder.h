#pragma once

#include <memory>

#include "audio/decoder.h"

namespace vexan::audio {

// MPEG audio (layers 1 to 3, a leading ID3v2 tag skipped) through libmpg123. A Decode error
// names why the data was declined.
AudioResult<std::unique_ptr<Decoder>> open_mpg123_decoder(std::shared_ptr<const core::Bytes> song);

}  // namespace vexan::audio
