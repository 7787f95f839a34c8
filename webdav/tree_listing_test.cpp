/*
 * Runs the listings and the name lookups against a simulated player whose slots each test fills
 * first. URLs go through the real path parser, so parsing and listing are checked together. One
 * test puts a failing transport in front of the simulated one to see how read errors surface, and
 * another reads the player's wire log to see which unit a lookup touched.
 */
#include "webdav/tree_listing.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/byte_pattern.h"
#include "webdav/name_lookup.h"
#include "webdav/webdav_test_fixture.h"

namespace vexan::webdav {
namespace {

using vexan::testing::byte_pattern;

// Adds listing helpers to the shared fixture, which supplies the simulated player and the
// functions that fill its slots.
class TreeListing : public testing::DavTest {
 protected:
  core::Transport& transport() { return transport_; }
  ListingResult list(std::string_view url) {
    return list_dav_path(transport_, parse_dav_path(url));
  }
  std::vector<std::string> child_hrefs(std::string_view url) {
    const ListingResult listed = list(url);
    // The message is evaluated only when the check fails, so the get does not throw for a good
    // listing. After a failure the helper goes on and returns an empty list.
    EXPECT_TRUE(std::holds_alternative<Listing>(listed)) << std::get<ListingFailure>(listed).text;
    std::vector<std::string> hrefs;
    if (const auto* listing = std::get_if<Listing>(&listed)) {
      for (const DavEntry& child : listing->children) hrefs.push_back(child.href);
    }
    return hrefs;
  }

  vexan::testing::SimTransport transport_{player};
};

TEST_F(TreeListing, AllSongsKeepsSlotOrderAndEqualNames) {
  add_song(0, "D:\\a.mp3", byte_pattern(1));
  // Recorded without the device prefix, yet it gets the same href as the song before it, since the
  // prefix is stripped from the other.
  add_song(0, "a.mp3", byte_pattern(2));
  add_song(1, "D:\\a.mp3", byte_pattern(3));
  // Shares unit 1 with a song, to show that the merged song folder leaves playlists out and the
  // playlist folder leaves songs out.
  add_playlist(1, "p", {});
  EXPECT_EQ(child_hrefs("/歌曲/_全部歌曲"),
            (std::vector<std::string>{"/歌曲/_全部歌曲/a.mp3", "/歌曲/_全部歌曲/a.mp3",
                                      "/歌曲/_全部歌曲/a.mp3"}));
  EXPECT_EQ(child_hrefs("/歌单"), (std::vector<std::string>{"/歌单/p/"}));
}

// Fails every slot read of the SD card and passes everything else on.
class CardFailingTransport final : public core::Transport {
 public:
  explicit CardFailingTransport(core::Transport& inner) : inner_(inner) {}
  core::Status control_out(core::ControlSetup setup, core::ByteView data) override {
    return inner_.control_out(setup, data);
  }
  core::Result<core::Bytes> control_in(core::ControlSetup setup) override {
    // Value 1 has to match as well: the same request with value 0 still reaches the simulated
    // player, so internal memory stays readable.
    if (setup.request == 0x69 && setup.value == 1) return core::CoreError::usb("card unreadable");
    return inner_.control_in(setup);
  }
  core::Status bulk_out(std::uint8_t endpoint, core::ByteView data) override {
    return inner_.bulk_out(endpoint, data);
  }
  core::Result<core::Bytes> bulk_in(std::uint8_t endpoint, std::size_t length) override {
    return inner_.bulk_in(endpoint, length);
  }
  core::Status reset() override { return inner_.reset(); }

 private:
  core::Transport& inner_;
};

TEST_F(TreeListing, AFailingCardFailsEveryListingThatReadsIt) {
  add_song(0, "D:\\a.mp3", byte_pattern(1));
  add_song(1, "D:\\b.mp3", byte_pattern(1));
  add_playlist(0, "p0", {});
  add_playlist(1, "p1", {});
  CardFailingTransport failing(transport_);
  // A listing without the card's songs would have a sync client delete its copies of them.
  for (const char* url : {"/歌曲/SD卡/", "/歌曲/_全部歌曲/", "/歌单/"}) {
    const ListingResult listed = list_dav_path(failing, parse_dav_path(url));
    ASSERT_TRUE(std::holds_alternative<ListingFailure>(listed)) << url;
    EXPECT_EQ(std::get<ListingFailure>(listed).text, "USB transport error: card unreadable");
    EXPECT_EQ(std::get<ListingFailure>(listed).status, 503) << url;
  }
  // This folder reads unit 0 alone, so the failing card does not affect it.
  const ListingResult internal = list_dav_path(failing, parse_dav_path("/歌曲/内置存储/"));
  EXPECT_TRUE(std::holds_alternative<Listing>(internal));
}

TEST_F(TreeListing, APlayerWithoutACardListsItsSongsAndPlaylists) {
  add_song(0, "D:\\a.mp3", byte_pattern(1));
  add_playlist(0, "p0", {});
  // Both folders still ask for unit 1 afterwards; the missing card must come back as an empty
  // list, not as an error.
  player.remove_sd_card();
  EXPECT_EQ(child_hrefs("/歌曲/_全部歌曲/"), (std::vector<std::string>{"/歌曲/_全部歌曲/a.mp3"}));
  EXPECT_EQ(child_hrefs("/歌单/"), (std::vector<std::string>{"/歌单/p0/"}));
}

TEST_F(TreeListing, PlaylistFolderListsItsEntriesInOrderTwiceForADoubleEntry) {
  const std::uint32_t a = add_song(0, "D:\\a.mp3", byte_pattern(1));
  const std::uint32_t b = add_song(1, "D:\\b.mp3", byte_pattern(2));
  // The middle entry carries a's number plus 0x4000, yet the listing must show a.mp3, and the etag
  // checked below is made from plain a.
  add_playlist(0, "mix", {{b, {0, 0, 1}}, {a + 0x4000, {0, 0, 0}}, {b, {0, 0, 1}}});
  EXPECT_EQ(child_hrefs("/歌单/mix"),
            (std::vector<std::string>{"/歌单/mix/b.mp3", "/歌单/mix/a.mp3", "/歌单/mix/b.mp3"}));
  const ListingResult item = list("/歌单/mix/a.mp3");
  ASSERT_TRUE(std::holds_alternative<Listing>(item));
  EXPECT_EQ(std::get<Listing>(item).self_entry.etag, fmt::format("\"file-{}-1\"", a));
  // The playlist exists and lacks the song, so the text names the song.
  EXPECT_EQ(std::get<ListingFailure>(list("/歌单/mix/c.mp3")).text, "歌曲未找到: c.mp3");
}

// The records differ in one detail each: a repeated name, a lower-case prefix, a playlist present
// on both units, and a playlist named like a song.
TEST_F(TreeListing, LookupsMatchNamesExactlyAndPreferTheLowerSlotAndInternalMemory) {
  const std::uint32_t first = add_song(0, "D:\\Song.mp3", byte_pattern(1));
  add_song(0, "D:\\Song.mp3", byte_pattern(2));
  add_song(0, "d:\\x.mp3", byte_pattern(3));
  const std::uint32_t internal = add_playlist(0, "D:\\list", {});
  add_playlist(1, "D:\\list", {});
  add_playlist(1, "Song.mp3", {});

  EXPECT_EQ(find_song_file_no(transport(), "Song.mp3", 0), first);
  EXPECT_EQ(find_song_file_no(transport(), "song.mp3", 0), std::nullopt);
  // A song is looked up by its name without the prefix; the recorded form does not match.
  EXPECT_EQ(find_song_file_no(transport(), "D:\\Song.mp3", 0), std::nullopt);
  // Just the upper-case "D:\" is stripped, so this song keeps "d:\" as part of its name.
  EXPECT_EQ(find_song_file_no(transport(), "x.mp3", 0), std::nullopt);
  EXPECT_NE(find_song_file_no(transport(), "d:\\x.mp3", 0), std::nullopt);
  EXPECT_EQ(find_song_file_no(transport(), "Song.mp3", 1), std::nullopt)
      << "a playlist never matches a song";
  EXPECT_EQ(find_song_file_no(transport(), "D:\\list", 0), std::nullopt);

  // Drops the traffic of the song lookups, so that the loop below sees this one lookup.
  player.clear_wire_log();
  EXPECT_EQ(find_playlist_file(transport(), "D:\\list"), (PlaylistLocation{internal, 0}));
  for (const auto& event : player.wire_log()) {
    EXPECT_FALSE(event.setup.request == 0x69 && event.setup.value == 1)
        << "the SD card is not read once internal memory holds the playlist";
  }
  // Playlist names keep their prefix, unlike song names, so the short form finds nothing.
  EXPECT_EQ(find_playlist_file(transport(), "list"), std::nullopt);
}

}  // namespace
}  // namespace vexan::webdav
