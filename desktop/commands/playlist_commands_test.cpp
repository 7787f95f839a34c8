/*
 * Runs the playlist commands against a simulated player and checks both the JSON answers and the
 * bytes left on the player. The expected playlist content is built by fidl(), so a test can state
 * a playlist as a list of entries. The fixture puts one song on each unit, which lets the tests
 * mix entries of the playlist's own unit with entries of the other.
 */
#include "desktop/commands/playlist_commands.h"

#include <gtest/gtest.h>

#include "testing/command_harness.h"

namespace vexan::desktop {
namespace {

using testing::Answer;
using testing::CommandHarness;
using testing::file_info;
using vexan::testing::kPlaylistType;
using vexan::testing::SimPlayer;

// One playlist entry as it is stored. In these tests a song on unit 0 is written as 0x4000 plus
// its file number, so file 5 becomes 0x4005, while file 7 on unit 1 stays 7 and carries the flags
// {0, 0, 1}.
struct Entry {
  std::uint32_t rio_num;
  std::array<std::uint8_t, 3> flags;
};

// Builds the bytes of a playlist file: nine fixed bytes, the number of entries in three bytes and
// then six bytes for each entry, so n entries take 12 + 6n bytes. The entry {0x4005, {0, 0, 0}}
// becomes 05 40 00 00 00 00.
core::Bytes fidl(const std::vector<Entry>& entries) {
  core::Bytes bytes = {'F', 'I', 'D', 'L', 'S', 'T', 0x01, 0x00, 0x00};
  const auto count = static_cast<std::uint32_t>(entries.size());
  // Lowest byte first: a count of 1 gives 01 00 00. Three bytes hold values up to 0xFFFFFF, and
  // higher bits would be lost.
  for (int i = 0; i < 3; ++i) bytes.push_back(static_cast<std::uint8_t>(count >> (8 * i)));
  for (const auto& entry : entries) {
    for (int i = 0; i < 3; ++i)
      bytes.push_back(static_cast<std::uint8_t>(entry.rio_num >> (8 * i)));
    bytes.insert(bytes.end(), entry.flags.begin(), entry.flags.end());
  }
  return bytes;
}

class PlaylistCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    auto internal = file_info("Internal");
    internal.file_no = 5;
    // Raw value; the playlist listing answers it as 24576 / 128 = 192 kbps.
    internal.bit_rate = 24576;
    player_.add_file(0, internal, core::Bytes(100, 1));
    auto card = file_info("Card");
    card.file_no = 7;
    player_.add_file(1, card, core::Bytes(50, 2));
    ASSERT_TRUE(harness_.connect());
    // Drops what connecting recorded, so that a test can check that a command sent no events.
    harness_.shell().clear();
  }

  std::uint32_t add_playlist(std::uint8_t unit, const std::vector<Entry>& entries) {
    return player_.add_file(unit, file_info("Mix", kPlaylistType), fidl(entries));
  }

  // A file that does not exist gives empty bytes, which never equal a playlist built by fidl(), as
  // that has at least 12.
  core::Bytes content(std::uint8_t unit, std::uint32_t file_no) const {
    const auto file = player_.file(unit, file_no);
    return file ? file->data : core::Bytes{};
  }

  Answer add(std::uint32_t song, int song_unit, std::uint32_t playlist, int playlist_unit) {
    return harness_.invoke("add_song_to_playlist",
                           fmt::format(R"({{"songFileNo":{},"songMemUnit":{},"playlistFileNo":{},)"
                                       R"("playlistMemUnit":{}}})",
                                       song, song_unit, playlist, playlist_unit));
  }

  SimPlayer player_;
  CommandHarness harness_{&player_};
};

// Three entries but two songs: 0x4077 stands for file 0x77 = 119 on unit 0, which does not exist,
// and is left out without an error. The entry 7 with its flag is looked up on unit 1 although the
// playlist is on unit 0.
TEST_F(PlaylistCommands, ListsSongsOfBothUnitsInPlaylistOrderWithKbps) {
  const auto playlist = add_playlist(0, {{0x4005, {0, 0, 0}}, {7, {0, 0, 1}}, {0x4077, {0, 0, 0}}});
  EXPECT_EQ(
      harness_.invoke("list_playlist_songs",
                      fmt::format(R"({{"playlistFileNo":{},"memUnit":0}})", playlist)),
      (Answer{true,
              R"([{"file_no":5,"size":100,"time":0,"name":"D:\\Internal.mp3","title":"Internal",)"
              R"("artist":"","album":"","bit_rate":192,"mem_unit":0},)"
              R"({"file_no":7,"size":50,"time":0,"name":"D:\\Card.mp3","title":"Card",)"
              R"("artist":"","album":"","bit_rate":0,"mem_unit":1}])"}));

  const auto empty = add_playlist(1, {});
  EXPECT_EQ(harness_.invoke("list_playlist_songs",
                            fmt::format(R"({{"playlistFileNo":{},"memUnit":1}})", empty)),
            (Answer{true, "[]"}));
}

TEST_F(PlaylistCommands, CreateWritesAnEmptyPlaylistAndAnswersItsNumber) {
  const Answer answer = harness_.invoke("create_playlist", R"({"name":"Road","memUnit":0})");
  ASSERT_TRUE(answer.ok) << answer.json;
  const auto file_no = static_cast<std::uint32_t>(std::stoul(answer.json));
  // A new playlist is not a file of zero bytes: it holds the 12 bytes of the header with a count
  // of 0.
  EXPECT_EQ(content(0, file_no), fidl({}));
  const auto record = player_.file(0, file_no)->record;
  // The name is stored twice in the record, at offsets 192 and 256. Reading from there as a C
  // string stops at the first zero byte.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + 192)), "Road");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + 256)), "Road");
  EXPECT_TRUE(harness_.shell().events().empty());
}

TEST_F(PlaylistCommands, CreateWithoutCardWritesNothing) {
  player_.remove_sd_card();
  const Answer answer = harness_.invoke("create_playlist", R"({"name":"Road","memUnit":1})");
  EXPECT_FALSE(answer.ok);
  EXPECT_TRUE(answer.json.ends_with("（SD 卡未插入？）\"")) << answer.json;
}

TEST_F(PlaylistCommands, AddAppendsTheEntryWithTheOtherUnitFlag) {
  const auto playlist = add_playlist(0, {});
  EXPECT_EQ(add(5, 0, playlist, 0), (Answer{true, "null"}));
  EXPECT_EQ(add(7, 1, playlist, 0), (Answer{true, "null"}));
  // The same song is added again on purpose: entries are appended without looking for duplicates,
  // so the playlist ends with three.
  EXPECT_EQ(add(7, 1, playlist, 0), (Answer{true, "null"}));
  EXPECT_EQ(content(0, playlist), fidl({{0x4005, {0, 0, 0}}, {7, {0, 0, 1}}, {7, {0, 0, 1}}}));
}

TEST_F(PlaylistCommands, AddToASongFailsWithTheParseErrorAndLeavesIt) {
  // File 5 on unit 0 is a song, so its content does not parse as a playlist. Song 5 does not exist
  // on unit 1 either, yet the parse error is the one answered, and nothing has been written by
  // then.
  const Answer answer = add(5, 1, 5, 0);
  EXPECT_FALSE(answer.ok);
  EXPECT_TRUE(answer.json.starts_with("\"parse error: ")) << answer.json;
  EXPECT_EQ(content(0, 5), core::Bytes(100, 1));
}

// Listing, adding and repairing all begin by downloading the playlist, which is why the three
// commands answer the very same text.
TEST_F(PlaylistCommands, MissingPlaylistAnswersTheDownloadError) {
  const std::string not_found =
      "\"device error: download_file: file 77 not found on memUnit 0 (slot iteration hit empty "
      "slot)\"";
  EXPECT_EQ(harness_.invoke("list_playlist_songs", R"({"playlistFileNo":77,"memUnit":0})"),
            (Answer{false, not_found}));
  EXPECT_EQ(add(5, 0, 77, 0), (Answer{false, not_found}));
  EXPECT_EQ(
      harness_.invoke("repair_playlist_encoding", R"({"playlistFileNo":77,"playlistMemUnit":0})"),
      (Answer{false, not_found}));
}

TEST_F(PlaylistCommands, RepairRewritesTheRecordWithItsFlagCleared) {
  auto info = file_info("Mix", kPlaylistType);
  // The repair is expected to clear this lowest bit, which the test finds again in byte 20 of the
  // stored record.
  info.bits = 0x001;
  const auto playlist = player_.add_file(0, info, fidl({{0x4005, {0, 0, 0}}}));
  EXPECT_EQ(
      harness_.invoke("repair_playlist_encoding",
                      fmt::format(R"({{"playlistFileNo":{},"playlistMemUnit":0}})", playlist)),
      (Answer{true, "null"}));
  const auto record = player_.file(0, playlist)->record;
  EXPECT_EQ(record[20] & 0x01, 0);
  // Only the record changes; the entries must come through the rewrite untouched.
  EXPECT_EQ(content(0, playlist), fidl({{0x4005, {0, 0, 0}}}));
}

TEST_F(PlaylistCommands, LeaveTheSongCacheAlone) {
  const auto playlist = add_playlist(0, {});
  // The listing comes first, because the check at the end means something only if the slot was
  // filled before the edits.
  ASSERT_TRUE(harness_.invoke("list_songs", R"({"memUnit":0})").ok);
  ASSERT_TRUE(add(5, 0, playlist, 0).ok);
  ASSERT_TRUE(harness_.invoke("create_playlist", R"({"name":"","memUnit":0})").ok);
  EXPECT_TRUE(harness_.device_state().song_cache().filled(0));
}

// All arguments are valid, so the only thing that can stop these commands is the missing
// connection.
TEST(PlaylistWithoutDevice, EveryCommandAnswersNotConnected) {
  CommandHarness harness;
  for (const auto& [command, args] : std::vector<std::pair<const char*, const char*>>{
           {"list_playlist_songs", R"({"playlistFileNo":1,"memUnit":0})"},
           {"create_playlist", R"({"name":"x","memUnit":0})"},
           {"add_song_to_playlist",
            R"({"songFileNo":1,"songMemUnit":0,"playlistFileNo":2,"playlistMemUnit":0})"},
           {"repair_playlist_encoding", R"({"playlistFileNo":1,"playlistMemUnit":0})"},
       }) {
    EXPECT_EQ(harness.invoke(command, args), (Answer{false, "\"设备未连接\""})) << command;
  }
}

}  // namespace
}  // namespace vexan::desktop
