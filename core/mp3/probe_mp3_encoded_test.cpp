#include <gtest/gtest.h>

#include "core/mp3/encoded_song_fixture.h"
#include "core/mp3/probe_mp3.h"

namespace vexan::core {
namespace {

using testing::read_whole_file;
using testing::run_quietly;
using testing::shell_quoted;
using testing::tool_available;

class ProbeEncodedSongs : public testing::EncodedSongFixture {};

TEST_F(ProbeEncodedSongs, AgreesWithWhatLameWrote) {
  struct Case {
    std::uint32_t rate;
    std::uint16_t channels;
    std::uint32_t seconds, kbps;
    char mode;
    Mp3Info expected;
  };
  const Case cases[] = {
      {44100, 2, 3, 128, 's', {1, 3, 44100, 128, 3, 2}},
      {44100, 2, 2, 192, 'j', {1, 2, 44100, 192, 3, 2}},
      {44100, 1, 4, 64, 'm', {1, 4, 44100, 64, 3, 1}},
      {48000, 2, 2, 320, 's', {1, 2, 48000, 320, 3, 2}},
      {32000, 1, 3, 48, 'm', {1, 3, 32000, 48, 3, 1}},
      // MPEG-2 and MPEG-2.5 Layer III.
      {22050, 2, 3, 64, 's', {1, 3, 22050, 64, 3, 2}},
      {16000, 1, 5, 32, 'm', {1, 5, 16000, 32, 3, 1}},
      {8000, 1, 3, 16, 'm', {1, 3, 8000, 16, 3, 1}},
  };
  int index = 0;
  for (const auto& c : cases) {
    const auto path =
        encode("song" + std::to_string(index++), c.rate, c.channels, c.seconds, c.kbps, c.mode);
    EXPECT_EQ(probe_mp3(read_whole_file(path)), c.expected) << path;
  }
}

TEST_F(ProbeEncodedSongs, SkipsTheTagThatTaggersWrite) {
  const auto path = encode("tagged", 44100, 2, 3, 128, 's');
  const auto untagged = probe_mp3(read_whole_file(path));
  std::vector<std::pair<std::string, std::string>> taggers;
  if (tool_available("mid3v2")) {
    taggers.emplace_back("mid3v2", "mid3v2 -t 'A title' -a Artist " + shell_quoted(path.string()));
  }
  if (tool_available("eyeD3")) {
    taggers.emplace_back("eyeD3",
                         "eyeD3 --encoding utf16 -t 'Other title' " + shell_quoted(path.string()));
  }
  if (taggers.empty()) GTEST_SKIP() << "neither mid3v2 nor eyeD3 is installed";
  for (const auto& [tool, command] : taggers) {
    ASSERT_TRUE(run_quietly(command)) << command;
    const auto data = read_whole_file(path);
    ASSERT_EQ(data[0], 'I') << tool;
    EXPECT_EQ(probe_mp3(data), untagged) << tool;
  }
}

}  // namespace
}  // namespace vexan::core
