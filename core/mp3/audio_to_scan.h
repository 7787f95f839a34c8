#pragma once

#include <optional>

#include "core/bytes.h"
#include "core/id3/tag_header.h"
#include "core/mp3/other_audio_format.h"

namespace vexan::core {

// The bytes in which MPEG audio frames are looked for: those after a leading ID3v2 tag (all of
// them without one); none when that tag claims more bytes than the data holds, or when another
// audio format's file opens there.
inline std::optional<ByteView> audio_to_scan(ByteView data) {
  const auto audio = bytes_after_id3v2(data);
  if (!audio || opens_other_audio_format(*audio)) return std::nullopt;
  return audio;
}

}  // namespace vexan::core
