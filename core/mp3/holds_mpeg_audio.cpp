#include "core/mp3/holds_mpeg_audio.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/mp3/audio_to_scan.h"
#include "core/mp3/mpeg_frame_header.h"
#include "core/mp3/probe_mp3.h"

namespace vexan::core {
namespace {

using Bytes = std::span<const std::uint8_t>;

// Free-format frames run from 8 to 640 kbps: 24 bytes (8 kbps, Layer III, 48000 Hz) and 11520
// bytes (640 kbps, Layer II, 8000 Hz) bound the distance from one header to the next.
constexpr std::size_t kShortestFreeFrame = 24;
constexpr std::size_t kLongestFreeFrame = 11520 + 4;
// The next headers of the stream tried as the second frame: a header-like group inside the first
// frame's audio may come before the real one.
constexpr int kSecondFramesTried = 8;
// Pairs tried in all that no stream follows: a real stream is found at its first frames, and
// data made of header-like groups would otherwise take seconds per megabyte.
constexpr int kPairsTried = 4096;
// Frames that must then follow at the length the first two give; the data may end after two.
constexpr std::size_t kFollowingFrames = 4;
constexpr std::size_t kFollowingFramesBeforeTheEnd = 2;

std::optional<FreeFormatHeader> free_header_at(Bytes audio, std::size_t pos) {
  if (pos + 4 > audio.size()) return std::nullopt;
  return parse_free_format_header(audio.subspan(pos).first<4>());
}

// Of the frames at `starts`, `length` bytes each, the last one that a later one repeats; none
// when all of them differ.
std::optional<std::size_t> last_repeated(Bytes audio, std::span<const std::size_t> starts,
                                         std::size_t length) {
  const auto frame = [&](std::size_t start) {
    return audio.subspan(start, std::min(length, audio.size() - start));
  };
  for (std::size_t j = starts.size(); j-- > 0;) {
    for (std::size_t i = starts.size() - 1; i > j; --i) {
      if (std::ranges::equal(frame(starts[i]), frame(starts[j]))) return j;
    }
  }
  return std::nullopt;
}

// What the frames from a header and a second one of its stream show. Frames carry different
// audio; the same frame over and over is either digital silence, which lame writes so, or a
// repeating signal in another format (a periodic tone in WAV, or its packets in ALAC, Opus or
// ADTS) whose header-like groups stand at a fixed distance. A repeat decides nothing: a song's
// audio after its silence keeps the stream's length, and another format's signal does not.
struct Frames {
  enum Kind { kNoStream, kRepeat, kDiffer };
  Kind kind = kNoStream;
  // For a repeat: the frame after the last repeated one; every run of these frames that starts
  // before it holds the repeat too.
  std::size_t resume = 0;
};

// Whether frames of `length` bytes (plus each one's padding) of the stream of `header`, the
// second frame's, which stands at starts[1], follow it: kFollowingFrames of them, or at least
// kFollowingFramesBeforeTheEnd where the data ends first; and whether all of them differ.
Frames frames_follow(Bytes audio, std::array<std::size_t, 2 + kFollowingFrames>& starts,
                     FreeFormatHeader header, std::size_t length) {
  std::size_t count = 2;
  std::size_t pos = starts[1];
  for (; count < starts.size(); ++count) {
    pos += length + header.padding;
    if (pos + 4 > audio.size()) break;
    const auto next = free_header_at(audio, pos);
    if (!next || !same_stream(next->stream, header.stream)) return {};
    starts[count] = pos;
    header = *next;
  }
  if (count < 2 + kFollowingFramesBeforeTheEnd) return {};
  const auto repeated = last_repeated(audio, std::span(starts).first(count), length);
  if (!repeated) return {Frames::kDiffer};
  return {Frames::kRepeat, starts[*repeated + 1]};
}

// What the frames from the header at `pos` show: the distance to a later header of the same
// stream gives the frames' length, and the frames after it must keep that length.
Frames free_format_stream_at(Bytes audio, std::size_t pos, const FreeFormatHeader& header,
                             int& pairs_left) {
  const std::size_t first = pos + kShortestFreeFrame;
  const std::size_t last = std::min(pos + kLongestFreeFrame, audio.size());
  int tried = 0;
  for (std::size_t next = first; next < last && tried < kSecondFramesTried && pairs_left > 0;
       ++next) {
    next = static_cast<std::size_t>(std::find(audio.begin() + static_cast<std::ptrdiff_t>(next),
                                              audio.begin() + static_cast<std::ptrdiff_t>(last),
                                              std::uint8_t{0xFF}) -
                                    audio.begin());
    if (next >= last) break;
    const auto second = free_header_at(audio, next);
    if (!second || !same_stream(second->stream, header.stream)) continue;
    std::array<std::size_t, 2 + kFollowingFrames> starts{pos, next};
    const Frames frames = frames_follow(audio, starts, *second, next - pos - header.padding);
    if (frames.kind != Frames::kNoStream) return frames;
    ++tried;
    --pairs_left;
  }
  return {};
}

// A run of repeated frames costs no pair: the search steps on along the run, so a silence of any
// length is walked through to the audio after it, and the search stays one pass over the data.
bool holds_free_format_stream(Bytes audio) {
  int pairs_left = kPairsTried;
  for (std::size_t pos = 0; pos + 4 <= audio.size() && pairs_left > 0; ++pos) {
    pos = static_cast<std::size_t>(std::find(audio.begin() + static_cast<std::ptrdiff_t>(pos),
                                             audio.end(), std::uint8_t{0xFF}) -
                                   audio.begin());
    const auto header = free_header_at(audio, pos);
    if (!header) continue;
    const Frames frames = free_format_stream_at(audio, pos, *header, pairs_left);
    if (frames.kind == Frames::kDiffer) return true;
    if (frames.kind == Frames::kRepeat) pos = frames.resume - 1;
  }
  return false;
}

}  // namespace

bool holds_mpeg_audio(std::span<const std::uint8_t> data) {
  if (holds_mpeg_frame(data)) return true;
  const auto audio = audio_to_scan(data);
  return audio && holds_free_format_stream(*audio);
}

}  // namespace vexan::core
