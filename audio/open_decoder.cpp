#include <fmt/format.h>

#include "audio/decoder.h"
#include "audio/mpg123_decoder.h"
#include "audio/sndfile_decoder.h"

namespace vexan::audio {

AudioResult<std::unique_ptr<Decoder>> open_decoder(core::Bytes song) {
  if (song.empty()) return AudioError::decode("the song holds no data");
  const auto shared = std::make_shared<const core::Bytes>(std::move(song));
  // libsndfile tells WAV, FLAC and Ogg Vorbis apart by their own headers.
  auto container = open_sndfile_decoder(shared);
  if (container) return container;
  auto mpeg = open_mpg123_decoder(shared);
  if (mpeg) return mpeg;
  return AudioError::decode(
      fmt::format("not a WAV, FLAC, Ogg Vorbis or MP3 song (WAV/FLAC/Ogg Vorbis: {}; MP3: {})",
                  container.error().text(), mpeg.error().text()));
}

}  // namespace vexan::audio
