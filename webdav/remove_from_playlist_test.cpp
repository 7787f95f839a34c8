/*
 * Runs remove_from_playlist() on a simulated player and then looks at the playlist as the player
 * stores it. Songs get fixed file numbers so that entries can be written by hand: a song in
 * internal memory is referred to by its number plus 0x4000, one on the card by the bare number.
 */
#include "webdav/remove_from_playlist.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/byte_pattern.h"
#include "webdav/webdav_test_fixture.h"

namespace vexan::webdav {
namespace {

using vexan::testing::byte_pattern;

class RemoveFromPlaylist : public testing::DavTest {
 protected:
  core::Status remove(std::string_view playlist, std::string_view song) {
    return remove_from_playlist(transport_, playlist, song);
  }
  std::vector<core::FidlEntry> entries(std::uint8_t unit, std::uint32_t playlist) const {
    return core::parse_fidl(player.file(unit, playlist)->data).value();
  }

  // Talks to the fixture's own player, so what remove() writes can be read back through
  // player.file().
  vexan::testing::SimTransport transport_{player};
};

// Both songs are file 5, so the entries differ only by unit: 5 is the card's copy, 0x4005 the
// internal one. The second removal resolves the name to 0x4005 again, finds no such entry and is
// refused, though entry 5 bears the same song name.
TEST_F(RemoveFromPlaylist, TheInternalMemorySongDecidesTheReferenceNumber) {
  player.add_file(0, {.name = "D:\\same.mp3", .file_no = 5}, byte_pattern(1));
  player.add_file(1, {.name = "D:\\same.mp3", .file_no = 5}, byte_pattern(1));
  const std::uint32_t playlist = add_playlist(1, "sd", {{5, {0, 0, 0}}, {0x4005, {9, 9, 9}}});

  ASSERT_TRUE(remove("sd", "same.mp3").ok());
  EXPECT_EQ(entries(1, playlist), (std::vector<core::FidlEntry>{{5, {0, 0, 0}}}));

  const std::size_t before = player.files(1).size();
  const core::Status again = remove("sd", "same.mp3");
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().display(), "歌单中未找到该歌曲") << "the SD-card copy is not looked at";
  EXPECT_EQ(entries(1, playlist), (std::vector<core::FidlEntry>{{5, {0, 0, 0}}}));
  EXPECT_EQ(player.files(1).size(), before);
}

// The song is only on the card, so the search has to go on past internal memory and yield the bare
// number 7.
TEST_F(RemoveFromPlaylist, RemovingTheLastEntryLeavesAnEmptyPlaylistFile) {
  player.add_file(1, {.name = "D:\\a.mp3", .file_no = 7}, byte_pattern(1));
  const std::uint32_t playlist = add_playlist(0, "one", {{7, {0, 0, 1}}});
  ASSERT_TRUE(remove("one", "a.mp3").ok());
  EXPECT_EQ(player.file(0, playlist)->data, core::serialize_fidl({}));
}

// The one entry left makes an 18-byte document, and with the 2048 bytes that the space check adds
// it cannot fit into 100. Entry 0x4006 has no file behind it, which does not matter because
// entries are compared by number alone.
TEST_F(RemoveFromPlaylist, AFullUnitFailsBeforeAnythingIsWritten) {
  player.add_file(0, {.name = "D:\\a.mp3", .file_no = 5}, byte_pattern(1));
  const std::uint32_t playlist = add_playlist(0, "p", {{0x4005, {0, 0, 0}}, {0x4006, {0, 0, 0}}});
  const core::Bytes document = player.file(0, playlist)->data;
  // Shrunk only after the files are in place, so that the setup itself does not run out of room.
  player.set_memory_size(0, 100);
  const core::Status removed = remove("p", "a.mp3");
  ASSERT_FALSE(removed.ok());
  EXPECT_TRUE(removed.error().display().starts_with("device error: 存储空间不足"))
      << removed.error().display();
  EXPECT_EQ(player.file(0, playlist)->data, document);
}

// The playlist is read as the other playlist edits read it: whole, or not rewritten at all.
TEST_F(RemoveFromPlaylist, APlaylistThatComesShortIsNeverWrittenBack) {
  player.add_file(0, {.name = "D:\\a.mp3", .file_no = 5}, byte_pattern(1));
  std::vector<core::FidlEntry> entries;
  // At 6 bytes an entry after a 12-byte head this is 18012 bytes, which takes two blocks of 16384,
  // hence the 32768 bytes in the expected text. The first entry is the song's, so there would be
  // something to remove.
  for (std::uint32_t i = 0; i < 3000; ++i) entries.push_back({0x4005 + i, {0, 0, 0}});
  const core::Bytes document = core::serialize_fidl(entries);  // two blocks
  // The record claims a third block, which the player never sends.
  const std::uint32_t playlist = player.add_file(
      0, {.name = "p", .type = vexan::testing::kPlaylistType, .record_size = 40'000}, document);
  // Copied before the call, so that record and data can both be compared with what the player
  // holds afterwards.
  const vexan::testing::SimFile before = *player.file(0, playlist);

  const core::Status removed = remove("p", "a.mp3");

  ASSERT_FALSE(removed.ok());
  EXPECT_EQ(removed.error().display(),
            fmt::format("device error: playlist file {} on memUnit 0 came short: got 32768 of "
                        "40000 bytes; not rewritten",
                        playlist));
  EXPECT_EQ(player.file(0, playlist)->record, before.record);
  EXPECT_EQ(player.file(0, playlist)->data, before.data);
}

// The playlist is looked up first, so "q" is the name reported although song "a" is missing as
// well.
TEST_F(RemoveFromPlaylist, MissingPlaylistOrSongIsNamed) {
  add_playlist(0, "p", {});
  EXPECT_EQ(remove("q", "a").error().display(), "歌单未找到: q");
  EXPECT_EQ(remove("p", "a").error().display(), "歌曲未找到: a");
}

// The DELETE answer tells "not there" from a failure by the kind of the error, not its text.
TEST_F(RemoveFromPlaylist, WhatIsNotThereIsAKindOfItsOwn) {
  player.add_file(0, {.name = "D:\\a.mp3", .file_no = 5}, byte_pattern(1));
  player.add_file(0, {.name = "D:\\b.mp3", .file_no = 6}, byte_pattern(1));
  add_playlist(0, "p", {{0x4005, {0, 0, 0}}});
  const struct {
    const char* playlist;
    const char* song;
    bool absent;
  } cases[] = {
      {"q", "a.mp3", true},   // no such playlist
      {"p", "c.mp3", true},   // no such song
      {"p", "b.mp3", true},   // the playlist does not hold the song
      {"p", "a.mp3", false},  // the unit is too full to write the playlist back
  };
  // The first three cases end before the space check, so the small size shows only in the last
  // one. None of them writes, which lets all four share one player.
  player.set_memory_size(0, 100);
  for (const auto& c : cases) {
    const core::Status removed = remove(c.playlist, c.song);
    ASSERT_FALSE(removed.ok()) << c.playlist << "/" << c.song;
    EXPECT_EQ(removed.error().kind() == core::CoreError::Kind::FileNotFound, c.absent)
        << removed.error().display();
  }
}

}  // namespace
}  // namespace vexan::webdav
