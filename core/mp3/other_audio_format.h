#pragma once

#include "core/bytes.h"

namespace vexan::core {

// Whether the bytes open a file of another audio format that carries no MPEG audio: Ogg
// (Vorbis, Opus, FLAC), FLAC, AIFF, WavPack, Monkey's Audio, AMR and ADIF AAC by their
// signatures, WebM by its EBML header; WAV, CAF and MP4 (M4A) when the codec they name is not
// MPEG audio. The packets of such files may hold header-like byte groups that confirm one
// another (a silence is one packet over and over), so the frame scan must not look inside them.
// Reads only inside the data.
bool opens_other_audio_format(ByteView audio);

}  // namespace vexan::core
