/*
 * Judges a song by the four bytes that follow a leading ID3v2 tag.
 */
#include "audio/opens_as_mpeg.h"

#include "core/id3/tag_header.h"
#include "core/mp3/mpeg_frame_header.h"

namespace vexan::audio {

bool opens_as_mpeg(core::ByteView song) {
  const auto audio = core::bytes_after_id3v2(song);
  // first<4>() below requires at least four bytes.
  if (!audio || audio->size() < 4) return false;
  const auto header = audio->first<4>();
  return core::parse_mpeg_frame_header(header).has_value() ||
         core::parse_free_format_header(header).has_value();
}

}  // namespace vexan::audio
