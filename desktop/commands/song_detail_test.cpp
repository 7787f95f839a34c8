/*
 * Calls the detail command against a simulated player for a song with real MPEG frames, a playlist
 * and a missing file. The answers show which fields come from the stored record and which from
 * scanning the data.
 */
#include "desktop/commands/song_detail.h"

#include <gtest/gtest.h>

#include "core/mp3/mp3_test_frames.h"
#include "testing/command_harness.h"

namespace vexan::desktop {
namespace {

using testing::Answer;
using testing::CommandHarness;
using vexan::testing::kPlaylistType;
using vexan::testing::SimPlayer;

TEST(SongDetail, DownloadsAndScansTheSong) {
  core::Bytes data;
  core::testing::append_frames(data, 200, core::testing::kMpeg1Layer3, core::testing::k128kbps44100,
                               0x40);  // joint stereo
  // The expected duration comes from the same scan the command uses, so the test checks that the
  // value is passed on, not how it is worked out. The assertion below rules out a scan that found
  // nothing.
  const auto duration = core::probe_mp3(data).duration;
  ASSERT_GT(duration, 0u);

  SimPlayer player;
  auto info = testing::file_info("Title");
  info.artist = "Artist";
  info.album = "Album";
  info.mod_date = 1650000000;
  // 128 << 7 is 16384, which the basic part must repeat unchanged, while the technical part
  // reports 128 from the frames. The record's time of 5 likewise stays apart from the scanned
  // duration.
  info.bit_rate = 128 << 7;
  info.time = 5;
  const auto file_no = player.add_file(1, info, data);
  CommandHarness harness(&player);
  ASSERT_TRUE(harness.connect());

  EXPECT_EQ(
      harness.invoke("get_song_detail", fmt::format(R"({{"fileNo":{},"memUnit":1}})", file_no)),
      (Answer{true, fmt::format(R"({{"basic":{{"file_no":{},"size":{},"time":5,)"
                                R"("name":"D:\\Title.mp3","title":"Title","artist":"Artist",)"
                                R"("album":"Album","bit_rate":16384,"mem_unit":1}},)"
                                R"("technical":{{"duration":{},"sample_rate":44100,)"
                                R"("bit_rate":128,"layer":3,"channels":2}},)"
                                R"("id3":{{"title":"Title","artist":"Artist","album":"Album",)"
                                R"("year":"","genre":"","track":"","composer":""}},)"
                                R"("cover_art":null,"mod_date":1650000000}})",
                                file_no, data.size(), duration)}));
  // The detail sends no progress events.
  EXPECT_TRUE(harness.shell().events().empty());
}

TEST(SongDetail, PlaylistHasNoTechnicalPart) {
  SimPlayer player;
  // The 12 bytes hold no MPEG frame, so the scan finds nothing and the technical part must be null
  // instead of a set of zeros.
  const auto file_no = player.add_file(0, testing::file_info("Mix", kPlaylistType),
                                       core::Bytes{'F', 'I', 'D', 'L', 'S', 'T', 1, 0, 0, 0, 0, 0});
  CommandHarness harness(&player);
  ASSERT_TRUE(harness.connect());
  const Answer answer =
      harness.invoke("get_song_detail", fmt::format(R"({{"fileNo":{},"memUnit":0}})", file_no));
  ASSERT_TRUE(answer.ok);
  EXPECT_NE(answer.json.find(R"("technical":null,)"), std::string::npos) << answer.json;
}

TEST(SongDetail, MissingFileAnswersTheDeviceError) {
  SimPlayer player;
  CommandHarness harness(&player);
  ASSERT_TRUE(harness.connect());
  // Nothing was stored, so the search ends at an empty slot and the device error becomes the
  // answer as a JSON string.
  EXPECT_EQ(harness.invoke("get_song_detail", R"({"fileNo":5,"memUnit":0})"),
            (Answer{false,
                    "\"device error: download_file: file 5 not found on memUnit 0 (slot "
                    "iteration hit empty slot)\""}));
}

}  // namespace
}  // namespace vexan::desktop
