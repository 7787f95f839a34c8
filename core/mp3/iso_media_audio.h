#pragma once

#include <optional>

#include "core/bytes.h"

namespace vexan::core {

// For a file in the ISO media format (MP4, M4A: it opens with an "ftyp" box), whether one of
// its tracks carries MPEG audio (MP3 or MP2), as its sample descriptions name the codec; none
// when the file's movie box cannot be found or a track's codec cannot be read. Reads only
// inside the data; allocates nothing.
std::optional<bool> iso_media_holds_mpeg_audio(ByteView file);

}  // namespace vexan::core
