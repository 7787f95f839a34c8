#pragma once

#include "core/bytes.h"

namespace vexan::audio {

// Whether the song opens, after a leading ID3v2 tag, with an MPEG audio frame header. WAV, FLAC
// and Ogg files open with their own marks ("RIFF", "RF64", "fLaC", "OggS") instead, so such a
// song is none of them.
bool opens_as_mpeg(core::ByteView song);

}  // namespace vexan::audio
