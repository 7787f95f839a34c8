// The MP3 frame scan of a local file's audio.
#include <cstdint>

#include "core/mp3/probe_mp3.h"
#include "fuzz/fuzz_check.h"

using namespace vexan;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const core::Mp3Info info = core::probe_mp3(std::span<const std::uint8_t>(data, size));
  if (info.found == 0) return 0;
  fuzz::check(info.layer >= 1 && info.layer <= 3, "a found stream has a layer");
  fuzz::check(info.channels >= 1 && info.channels <= 2, "one or two channels");
  return 0;
}
