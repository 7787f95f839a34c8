// A PUT onto a song's name: what the share and the playlists say afterwards.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/device/requests.h"
#include "core/device/slots.h"
#include "core/protocol/fidl.h"
#include "testing/byte_pattern.h"
#include "testing/mpeg_audio.h"
#include "webdav/webdav_test_fixture.h"

namespace vexan::webdav {
namespace {

using testing::body_text;
using vexan::testing::byte_pattern;
using vexan::testing::mpeg_audio;

class ReplacingPut : public testing::DavTest {
 protected:
  std::vector<core::FidlEntry> playlist_of(std::uint32_t playlist) const {
    return core::parse_fidl(player.file(0, playlist)->data).value();
  }
  static core::FidlEntry entry(std::uint32_t song) { return {song + 0x4000, {0, 0, 0}}; }
};

TEST_F(ReplacingPut, ThePlaylistFoldersShowTheNewSongAtOnce) {
  const std::uint32_t song = add_song(0, "D:\\a.mp3", byte_pattern(100));
  add_playlist(0, "mix", {entry(song)});
  const std::string length_before = "<D:getcontentlength>100</D:getcontentlength>";
  for (const char* folder : {"/歌单/mix/", "/歌曲/_全部歌曲/", "/歌曲/内置存储/"}) {
    ASSERT_NE(body_text(request("PROPFIND", folder)).find(length_before), std::string::npos)
        << folder;
  }

  ASSERT_EQ(request("PUT", "/歌曲/内置存储/a.mp3", "1", mpeg_audio(300, 7)).status, 201);

  // Within the ten seconds the listings were fresh for: none of them answers from before.
  for (const char* folder : {"/歌单/mix/", "/歌曲/_全部歌曲/", "/歌曲/内置存储/"}) {
    const std::string listing = body_text(request("PROPFIND", folder));
    EXPECT_NE(listing.find("<D:getcontentlength>300</D:getcontentlength>"), std::string::npos)
        << folder << "\n"
        << listing;
    EXPECT_EQ(listing.find(length_before), std::string::npos) << folder;
  }
}

// Firmware that keeps its own dates and hands out the lowest free number, with songs of equal
// sizes: the new copy is no longer the greatest number of its size, and a song merely as long
// as it must not take its place in the playlists.
TEST_F(ReplacingPut, PlaylistsFollowOnlyTheCopyThatIsToldApartExactly) {
  player.set_mod_date_override(1'600'000'000);
  player.set_lowest_free_file_no(true);
  const core::Bytes same_size = byte_pattern(200);
  const std::uint32_t a = add_song(0, "D:\\A.mp3", same_size);
  const std::uint32_t b = add_song(0, "D:\\B.mp3", same_size);
  const std::uint32_t c = add_song(0, "D:\\C.mp3", same_size);
  const std::uint32_t both = add_playlist(0, "abc", {entry(a), entry(b), entry(c)});
  const std::uint32_t pair = add_playlist(0, "ab", {entry(a), entry(b)});

  const DavResponse put = request("PUT", "/歌曲/内置存储/B.mp3", "1", mpeg_audio(200, 9));
  ASSERT_EQ(put.status, 201) << body_text(put);

  std::vector<std::uint32_t> named_b;
  for (const auto& file : player.files(0)) {
    if (core::parse_rio_file(file.record)->name == "D:\\B.mp3") named_b.push_back(file.file_no);
  }
  ASSERT_EQ(named_b.size(), 1u);
  const std::uint32_t new_b = named_b[0];
  EXPECT_EQ(player.file(0, new_b)->data, mpeg_audio(200, 9));
  EXPECT_EQ(playlist_of(both), (std::vector<core::FidlEntry>{entry(a), entry(new_b), entry(c)}));
  EXPECT_EQ(playlist_of(pair), (std::vector<core::FidlEntry>{entry(a), entry(new_b)}));
  EXPECT_TRUE(player.file(0, c).has_value());
}

// Windows' redirector writes a file onto the mapped drive by creating or truncating it with an
// empty PUT, then sends the content in a second one.
TEST_F(ReplacingPut, TheWindowsWriteSequenceReplacesAStoredSong) {
  const std::uint32_t song = add_song(0, "D:\\a.mp3", byte_pattern(100));
  const std::uint32_t mix = add_playlist(0, "mix", {entry(song)});
  const std::string url = "/歌曲/内置存储/a.mp3";
  const std::string lock_body =
      "<?xml version=\"1.0\"?><D:lockinfo xmlns:D=\"DAV:\"><D:lockscope><D:exclusive/>"
      "</D:lockscope><D:locktype><D:write/></D:locktype></D:lockinfo>";
  const core::Bytes lock_bytes(lock_body.begin(), lock_body.end());
  const DavResponse locked =
      request({.method = "LOCK", .url = url, .depth = "0", .body = lock_bytes});
  ASSERT_EQ(locked.status, 200) << body_text(locked);
  const std::string token = locked.headers.at(1).second;
  const std::string if_header = "(" + token + ")";

  const DavResponse emptied = request({.method = "PUT", .url = url, .if_header = if_header});
  ASSERT_EQ(emptied.status, 201) << body_text(emptied);
  EXPECT_EQ(player.file(0, song)->data, byte_pattern(100)) << "the song stays until the content";
  EXPECT_NE(body_text(request("PROPFIND", url, "0")).find("<D:getcontentlength>0<"),
            std::string::npos);
  EXPECT_EQ(request({.method = "PROPPATCH", .url = url, .if_header = if_header}).status, 207);
  const core::Bytes content = mpeg_audio(400, 3);
  const DavResponse written =
      request({.method = "PUT", .url = url, .body = content, .if_header = if_header});
  ASSERT_EQ(written.status, 201) << body_text(written);
  EXPECT_EQ(request({.method = "UNLOCK", .url = url, .lock_token = token}).status, 204);

  std::vector<vexan::testing::SimFile> named_a;
  for (const auto& file : player.files(0)) {
    if (core::parse_rio_file(file.record)->name == "D:\\a.mp3") named_a.push_back(file);
  }
  ASSERT_EQ(named_a.size(), 1u) << "one song of that name";
  EXPECT_EQ(named_a[0].data, content);
  EXPECT_EQ(playlist_of(mix), (std::vector<core::FidlEntry>{entry(named_a[0].file_no)}));
  EXPECT_EQ(request("GET", url).body, content);
}

// With both units walked a moment ago, the PUT finds the song to replace and the playlists to
// follow in those walks: the one walk it makes is the search for the new copy's number.
TEST_F(ReplacingPut, AReplacingPutOnFreshWalksWalksOnlyForTheNewCopy) {
  device->keep_walks(clock);
  player.set_wire_logging(false);
  std::uint32_t last = 0;
  for (int i = 0; i < 1000; ++i) {
    // From slot 2 on: the playlist takes slot 1, so that finding its record reads two slots.
    last = player.add_file(
        0,
        {.name = "D:\\s" + std::to_string(i) + ".mp3", .slot = static_cast<std::uint16_t>(i + 2)},
        byte_pattern(40, i % 250));
  }
  const std::uint32_t mix = add_playlist(0, "mix", {entry(last)});
  const std::uint16_t mix_slot = player.file(0, mix)->slot;
  ASSERT_EQ(mix_slot, 1);
  for (int i = 0; i < 3; ++i) add_song(1, "D:\\c" + std::to_string(i) + ".mp3", byte_pattern(40));
  player.set_wire_logging(true);
  for (const char* folder : {"/歌曲/内置存储/", "/歌曲/SD卡/"}) {
    ASSERT_EQ(request("PROPFIND", folder).status, 207) << folder;
  }
  player.clear_wire_log();

  const DavResponse put = request("PUT", "/歌曲/内置存储/s999.mp3", "1", mpeg_audio(300, 5));
  ASSERT_EQ(put.status, 201) << body_text(put);

  std::map<std::pair<std::uint16_t, std::uint16_t>, int> reads;  // (unit, slot) -> reads
  for (const auto& event : player.wire_log()) {
    if (event.kind == vexan::testing::WireEvent::Kind::ControlIn &&
        event.setup.request == core::OP_RIO_FILEI) {
      ++reads[{event.setup.value, event.setup.index}];
    }
  }
  for (const auto& [slot, count] : reads) {
    EXPECT_EQ(slot.first, 0) << "the card's walk serves: slot " << slot.second;
    // The playlist's record is searched for to rewrite it, past that every slot is read once.
    if (slot.second > mix_slot) {
      EXPECT_EQ(count, 1) << "slot " << slot.second;
    }
  }
  EXPECT_TRUE(reads.contains({0, player.files(0).back().slot})) << "the new copy was looked for";
  const std::uint32_t now = player.files(0).back().file_no;
  EXPECT_EQ(playlist_of(mix), (std::vector<core::FidlEntry>{entry(now)}));
  EXPECT_FALSE(player.file(0, last).has_value());
}

TEST_F(ReplacingPut, AUnitWithEverySlotTakenRefusesThePutWithTheUploadsTextAndWritesNothing) {
  player.set_wire_logging(false);
  for (int i = 0; i < 2999; ++i) add_song(0, "D:\\s" + std::to_string(i) + ".mp3", byte_pattern(8));
  add_playlist(0, "list", {});
  player.set_wire_logging(true);

  for (const char* url : {"/歌曲/内置存储/new.mp3", "/歌曲/内置存储/s5.mp3"}) {
    const DavResponse put = request("PUT", url, "1", mpeg_audio(72));
    EXPECT_EQ(put.status, 507) << url;
    EXPECT_EQ(body_text(put), std::string("上传失败: ") + core::kUnitFullText) << url;
  }
  EXPECT_EQ(player.files(0).size(), 3000u);
  for (const auto& event : player.wire_log()) {
    EXPECT_NE(event.setup.request, 0x6c) << "no write request";
  }
}

}  // namespace
}  // namespace vexan::webdav
