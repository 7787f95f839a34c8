// The MP3 frame scan of a local file's audio, and the check that decides whether a file may
// become a song.
#include <cstdint>

#include "core/mp3/holds_mpeg_audio.h"
#include "core/mp3/probe_mp3.h"
#include "fuzz/fuzz_check.h"

using namespace vexan;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const core::Mp3Info info = core::probe_mp3(bytes);
  const bool holds = core::holds_mpeg_audio(bytes);
  fuzz::check(core::holds_mpeg_audio(bytes) == holds, "the MP3 check answers the same twice");
  if (info.found == 0) return 0;
  fuzz::check(holds, "a frame the scan finds is MPEG audio");
  fuzz::check(info.layer >= 1 && info.layer <= 3, "a found stream has a layer");
  fuzz::check(info.channels >= 1 && info.channels <= 2, "one or two channels");
  return 0;
}
