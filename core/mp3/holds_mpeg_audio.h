#pragma once

#include <cstdint>
#include <span>

namespace vexan::core {

// Whether the bytes of a file hold MPEG audio: the frame scan (probe_mp3) finds a confirmed
// frame behind any leading ID3v2 tag, or a free-format stream (bit-rate index 0, whose frames
// the scan cannot step through) stands there, its frames of one length following each other.
// A file of another audio format holds none (opens_other_audio_format). What a file must hold to
// become a song; its name decides nothing. Never fails.
bool holds_mpeg_audio(std::span<const std::uint8_t> data);

}  // namespace vexan::core
