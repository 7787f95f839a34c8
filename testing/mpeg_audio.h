#pragma once

// Test support: songs' audio that every upload takes for MPEG audio, of any length a test
// needs, in place of made-up bytes (which the uploads refuse).

#include <cstddef>
#include <cstdint>

#include "core/bytes.h"

namespace vexan::testing {

// The fewest bytes MPEG audio can be: one frame of MPEG-2 Layer III at 8 kbps and 24000 Hz.
inline constexpr std::size_t kShortestMpegAudio = 24;

// Whether whole frames of mpeg_audio's stream add up to `size` bytes: every length from 552
// on, and below it 24 and 25, 48 to 50, 72 to 75 and so on (n times 24 plus at most n).
bool mpeg_audio_fits(std::size_t size);

// MPEG audio of exactly `size` bytes: frames of one stream (MPEG-2 Layer III, 24000 Hz, joint
// stereo) of mixed bit rates as a VBR encoder writes them, the first one at the first byte, the
// last one ending at the last. Each frame's audio is seeded noise without a sync byte (0xFF),
// and no byte repeats the one before, so that a shifted or dropped byte shows and no two frames
// agree; `seed` tells two songs of one length apart. A song's ID3v2 tag, when a test writes one,
// goes before it. A length that does not fit is a mistake in the test: it fails the test and
// answers no bytes.
core::Bytes mpeg_audio(std::size_t size, std::uint8_t seed = 0);

}  // namespace vexan::testing
