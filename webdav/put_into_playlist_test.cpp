// A PUT into a playlist's folder: the song it stores, and the playlists that name it.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/protocol/fidl.h"
#include "testing/byte_pattern.h"
#include "testing/mpeg_audio.h"
#include "webdav/webdav_test_fixture.h"

namespace vexan::webdav {
namespace {

using testing::body_text;
using vexan::testing::byte_pattern;
using vexan::testing::mpeg_audio;

class PutIntoPlaylist : public testing::DavTest {
 protected:
  std::uint32_t add_song_numbered(std::uint32_t file_no, std::string name, std::size_t size) {
    return player.add_file(0,
                           vexan::testing::SimFileInfo{.name = std::move(name), .file_no = file_no},
                           byte_pattern(size));
  }
  // The record names of the songs a playlist of unit 0 names, in its order.
  std::vector<std::string> named_songs(std::uint32_t playlist) const {
    std::vector<std::string> names;
    const std::vector<core::FidlEntry> entries =
        core::parse_fidl(player.file(0, playlist)->data).value();
    for (const core::FidlEntry& entry : entries) {
      const auto song = player.file(0, entry.rio_num - 0x4000);
      names.push_back(song ? core::parse_rio_file(song->record)->name : "MISSING");
    }
    return names;
  }
  std::vector<std::uint32_t> numbers_named(std::string_view name) const {
    std::vector<std::uint32_t> numbers;
    for (const auto& file : player.files(0)) {
      if (core::parse_rio_file(file.record)->name == name) numbers.push_back(file.file_no);
    }
    return numbers;
  }
};

// Firmware that keeps its own dates and hands out the lowest free number, with songs of equal
// size: the song stored is neither the greatest number of its size nor the only file with its
// texts (two PUTs into one folder store two songs of one name), and only it joins the playlist.
TEST_F(PutIntoPlaylist, OnAPlayerThatGivesTheLowestFreeNumberThePlaylistNamesTheStoredSong) {
  device->keep_walks(clock);  // as the command layer's lock keeps them
  player.set_mod_date_override(1'600'000'000);
  player.set_lowest_free_file_no(true);
  constexpr std::size_t kSize = 600;
  // Numbers 1 and 2 are free, and the greatest number of the songs' size is another song's.
  const std::uint32_t a = add_song_numbered(3, "D:\\a.mp3", kSize);
  const std::uint32_t b = add_song_numbered(4, "D:\\b.mp3", kSize);
  const std::uint32_t mix =
      add_playlist(0, "mix", {{a + 0x4000, {0, 0, 0}}, {b + 0x4000, {0, 0, 0}}});
  const std::uint32_t c = add_song_numbered(7, "D:\\c.mp3", kSize);
  const std::uint32_t other = add_playlist(0, "other", {{c + 0x4000, {0, 0, 0}}});

  for (const std::uint8_t seed : {1, 2}) {
    const DavResponse put = request("PUT", "/歌单/mix", "1", mpeg_audio(kSize, seed));
    ASSERT_EQ(put.status, 201) << body_text(put);
  }

  const std::vector<std::uint32_t> stored = numbers_named("D:\\mix");
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(named_songs(mix),
            (std::vector<std::string>{"D:\\a.mp3", "D:\\b.mp3", "D:\\mix", "D:\\mix"}));
  const auto entries = core::parse_fidl(player.file(0, mix)->data).value();
  EXPECT_NE(entries[2].rio_num, entries[3].rio_num) << "each stored song once";
  EXPECT_EQ(named_songs(other), (std::vector<std::string>{"D:\\c.mp3"}));
}

// Without a walk from before to tell it by, a second song of the same name, size and date is
// not told apart from the first: it stays on the player, the playlist is left as it was, and the
// PUT says so rather than name a song that may be another.
TEST_F(PutIntoPlaylist, ASongNotToldApartIsStoredButLeftOutOfThePlaylist) {
  player.set_mod_date_override(1'600'000'000);
  player.set_lowest_free_file_no(true);
  constexpr std::size_t kSize = 600;
  const std::uint32_t c = add_song_numbered(7, "D:\\c.mp3", kSize);
  const std::uint32_t mix = add_playlist(0, "mix", {});
  ASSERT_EQ(request("PUT", "/歌单/mix", "1", mpeg_audio(kSize, 1)).status, 201);
  const core::Bytes after_first = player.file(0, mix)->data;

  const DavResponse second = request("PUT", "/歌单/mix", "1", mpeg_audio(kSize, 2));

  EXPECT_EQ(second.status, 500);
  EXPECT_EQ(body_text(second), "加入歌单失败: 无法确认新歌曲的文件号");
  EXPECT_EQ(numbers_named("D:\\mix").size(), 2u) << "the song stays";
  EXPECT_EQ(player.file(0, mix)->data, after_first);
  EXPECT_EQ(named_songs(mix), (std::vector<std::string>{"D:\\mix"}));
  EXPECT_TRUE(player.file(0, c).has_value());
}

// A playlist on a card too full for one more entry refuses it as every upload refuses a lack of
// room, 507; the song stays in internal memory.
TEST_F(PutIntoPlaylist, APlaylistWithoutRoomForTheEntryIs507AndTheSongStays) {
  const std::uint32_t playlist = add_playlist(1, "sd list", {});
  player.set_memory_size(1, 12 + 2'000);  // the entry would need 18 + 2048 bytes free

  const DavResponse put = request("PUT", "/歌单/sd%20list", "1", mpeg_audio(600));

  EXPECT_EQ(put.status, 507);
  EXPECT_TRUE(body_text(put).starts_with("加入歌单失败: device error: 存储空间不足"))
      << body_text(put);
  EXPECT_EQ(numbers_named("D:\\sd list").size(), 1u);
  EXPECT_TRUE(core::parse_fidl(player.file(1, playlist)->data).value().empty());
}

}  // namespace
}  // namespace vexan::webdav
