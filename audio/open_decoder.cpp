#include <fmt/format.h>

#include "audio/decoder.h"
#include "audio/mpg123_decoder.h"
#include "audio/opens_as_mpeg.h"
#include "audio/sndfile_decoder.h"

namespace vexan::audio {
namespace {

// The song as WAV, FLAC or Ogg Vorbis.
AudioResult<std::unique_ptr<Decoder>> open_container(std::shared_ptr<const core::Bytes> song) {
  // An MP3 is none of them, and libsndfile would parse its whole stream with an MPEG reader of
  // its own before the preview declines it: every preview would start that much later.
  if (opens_as_mpeg(*song)) return AudioError::decode("an MPEG audio stream");
  // libsndfile tells WAV, FLAC and Ogg Vorbis apart by their own headers.
  return open_sndfile_decoder(std::move(song));
}

}  // namespace

AudioResult<std::unique_ptr<Decoder>> open_decoder(core::Bytes song) {
  if (song.empty()) return AudioError::decode("the song holds no data");
  const auto shared = std::make_shared<const core::Bytes>(std::move(song));
  auto container = open_container(shared);
  if (container) return container;
  auto mpeg = open_mpg123_decoder(shared);
  if (mpeg) return mpeg;
  return AudioError::decode(
      fmt::format("not a WAV, FLAC, Ogg Vorbis or MP3 song (WAV/FLAC/Ogg Vorbis: {}; MP3: {})",
                  container.error().text(), mpeg.error().text()));
}

}  // namespace vexan::audio
