#include "core/rename/playlists_follow.h"

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/playlist/playlist_reference.h"
#include "core/protocol/fidl.h"
#include "core/rename/rename_song.h"
#include "testing/byte_pattern.h"
#include "testing/sim_device.h"

namespace vexan::core::rename {
namespace {

using testing::SimDevice;
using testing::SimFileInfo;

const Clock& now_clock() {
  static const testing::FixedClock clock = testing::FixedClock::at_unix_seconds(1'800'000'000);
  return clock;
}

FidlEntry entry(std::uint32_t rio_num, std::uint8_t cross_unit = 0) {
  return FidlEntry{.rio_num = rio_num, .sflags = {0, 0, cross_unit}};
}

std::vector<FidlEntry> entries_of(const SimDevice& sim, std::uint8_t unit, std::uint32_t file_no) {
  return parse_fidl(sim.player.file(unit, file_no)->data).value();
}

// The one song of `unit` that is not `old_no`.
std::uint32_t new_number(const SimDevice& sim, std::uint8_t unit, std::uint32_t old_no) {
  for (const auto& file : sim.player.files(unit)) {
    const RioFile record = parse_rio_file(file.record).value();
    if (record.type == kFileTypeMpg3 && file.file_no != old_no) return file.file_no;
  }
  return 0;
}

// A song in two playlists, one on its own unit and one on the other, renamed on a player that
// keeps the old title after an overwrite: the song is stored again under a new number, and
// both playlists name it there, in its place, with everything else as it was.
TEST(FollowSongInPlaylists, ARenameFallbackKeepsTheSongInEveryPlaylistInPlace) {
  for (const std::uint8_t unit : {std::uint8_t{1}, std::uint8_t{0}}) {
    const std::uint8_t other = unit == 1 ? 0 : 1;
    SimDevice sim;
    sim.player.set_ignore_overwrite_title(true);
    const std::uint32_t song =
        sim.player.add_file(unit, SimFileInfo{.name = "D:\\a.mp3", .title = "Old", .slot = 0},
                            testing::byte_pattern(20'000));
    const std::uint32_t rio = song_rio_num(song, unit);
    const std::vector<FidlEntry> own_before = {entry(0x4001), entry(rio), entry(7)};
    const std::vector<FidlEntry> other_before = {entry(rio, 1), entry(0x4002)};
    const std::uint32_t own = sim.player.add_playlist(unit, "own", serialize_fidl(own_before));
    const std::uint32_t elsewhere =
        sim.player.add_playlist(other, "other", serialize_fidl(other_before));
    const std::uint32_t untouched = sim.player.add_playlist(
        other, "none", serialize_fidl(std::vector<FidlEntry>{entry(0x4003)}));
    const Bytes untouched_record = sim.player.file(other, untouched)->record;

    const Result<Rewritten> renamed =
        rename_song_title(sim.transport, unit, song, "New", sim.sleeper, now_clock());

    ASSERT_TRUE(renamed.ok()) << renamed.error().display();
    const std::uint32_t moved = new_number(sim, unit, song);
    ASSERT_NE(moved, 0u);
    EXPECT_FALSE(sim.player.file(unit, song).has_value());
    EXPECT_EQ(renamed->new_file_no, moved);
    EXPECT_EQ(renamed->playlist_error, "");
    const std::uint32_t new_rio = song_rio_num(moved, unit);
    EXPECT_EQ(entries_of(sim, unit, own),
              (std::vector<FidlEntry>{entry(0x4001), entry(new_rio), entry(7)}))
        << int{unit};
    EXPECT_EQ(entries_of(sim, other, elsewhere),
              (std::vector<FidlEntry>{entry(new_rio, 1), entry(0x4002)}))
        << int{unit};
    EXPECT_EQ(sim.player.file(other, untouched)->record, untouched_record) << int{unit};
  }
}

// A playlist that cannot be made to name the new copy still names the old number, so the old
// copy stays beside the new one and the result says why.
TEST(FollowSongInPlaylists, APlaylistThatCannotBeRewrittenKeepsTheOldCopyAndIsReported) {
  SimDevice sim;
  sim.player.set_ignore_overwrite_title(true);
  const std::uint32_t song =
      sim.player.add_file(1, SimFileInfo{.title = "Old", .slot = 0}, testing::byte_pattern(100));
  const std::uint32_t good =
      sim.player.add_playlist(1, "good", serialize_fidl(std::vector<FidlEntry>{entry(song)}));
  const std::uint32_t broken = sim.player.add_playlist(0, "broken", Bytes{'X', 'Y'});

  const Result<Rewritten> renamed =
      rename_song_title(sim.transport, 1, song, "New", sim.sleeper, now_clock());

  ASSERT_TRUE(renamed.ok());
  const std::uint32_t moved = new_number(sim, 1, song);
  EXPECT_EQ(renamed->new_file_no, moved);
  EXPECT_EQ(entries_of(sim, 1, good), (std::vector<FidlEntry>{entry(moved)}));
  const std::string error = fmt::format(
      "device error: playlists not updated to file_no={}: playlist {} on memUnit 0: parse "
      "error: parse_fidl: buffer too short for header (got 2, need 12); file_no={} kept",
      moved, broken, song);
  EXPECT_EQ(renamed->playlist_error, error);
  EXPECT_EQ(playlist_note(*renamed), "已改写，但歌单未能指向新文件：" + error);
  EXPECT_EQ(sim.player.file(0, broken)->data, (Bytes{'X', 'Y'}));
  ASSERT_TRUE(sim.player.file(1, song).has_value());
  EXPECT_EQ(sim.player.file(1, song)->data, testing::byte_pattern(100));
}

// The other unit's playlists may name the song too: when that unit is there but cannot be
// listed, the old number is kept for them. An absent card holds none and stops nothing.
TEST(FollowSongInPlaylists, AnOtherUnitThatCannotBeListedKeepsTheOldCopyUnlessItIsAbsent) {
  struct Case {
    std::uint8_t unit;  // the song's; the listing of the other one fails
    bool card_absent;
    bool old_kept;
  };
  for (const Case c : {Case{1, false, true}, Case{0, false, true}, Case{0, true, false}}) {
    const std::uint8_t other = c.unit == 1 ? 0 : 1;
    const auto seeded = [&](SimDevice& sim) {
      sim.player.set_ignore_overwrite_title(true);
      const std::uint32_t song = sim.player.add_file(c.unit, SimFileInfo{.title = "Old", .slot = 0},
                                                     testing::byte_pattern(100));
      if (c.card_absent) sim.player.remove_sd_card();
      sim.player.clear_wire_log();
      return song;
    };
    SimDevice clean;
    const std::uint32_t clean_song = seeded(clean);
    ASSERT_TRUE(
        rename_song_title(clean.transport, c.unit, clean_song, "New", clean.sleeper, now_clock())
            .ok());
    const auto wire = clean.wire();
    const auto first_other_read =
        std::ranges::find(wire, fmt::format("control_in 0x69 {} 1", other));
    ASSERT_NE(first_other_read, wire.end());

    SimDevice sim;
    const std::uint32_t song = seeded(sim);
    sim.player.fail_call(static_cast<std::size_t>(first_other_read - wire.begin()) + 1,
                         CoreError::usb("LIBUSB_ERROR_IO"), 4);

    const Result<Rewritten> renamed =
        rename_song_title(sim.transport, c.unit, song, "New", sim.sleeper, now_clock());

    ASSERT_TRUE(renamed.ok()) << renamed.error().display();
    ASSERT_TRUE(renamed->new_file_no.has_value());
    EXPECT_EQ(sim.player.file(c.unit, song).has_value(), c.old_kept) << int{c.unit};
    EXPECT_EQ(renamed->playlist_error,
              c.old_kept ? fmt::format("device error: playlists not updated to file_no={}: "
                                       "memUnit {}: USB transport error: LIBUSB_ERROR_IO; "
                                       "file_no={} kept",
                                       *renamed->new_file_no, other, song)
                         : "")
        << int{c.unit};
  }
}

// With a player that overrides dates and hands out the lowest free number, songs as long as the
// renamed one fit a search by size alone; only the copy whose record is the one sent is
// followed.
TEST(FollowSongInPlaylists, AFallbackOnAPlayerThatOverridesDatesFollowsTheCopyNotANeighbour) {
  SimDevice sim;
  sim.player.set_ignore_overwrite_title(true);
  sim.player.set_mod_date_override(1'234);
  const Bytes data = testing::byte_pattern(5'000);
  std::vector<std::uint32_t> songs;
  for (const char* name : {"a", "b", "c"}) {
    songs.push_back(sim.player.add_file(
        0, SimFileInfo{.name = fmt::format("D:\\{}.mp3", name), .title = name, .mod_date = 1'234},
        data));
  }
  const auto rio = [](std::uint32_t file_no) { return entry(song_rio_num(file_no, 0)); };
  const std::uint32_t playlist = sim.player.add_playlist(
      0, "abc",
      serialize_fidl(std::vector<FidlEntry>{rio(songs[0]), rio(songs[1]), rio(songs[2])}));
  sim.player.set_next_file_no(0, 5);  // below every number in use

  const Result<Rewritten> renamed =
      rename_song_title(sim.transport, 0, songs[1], "B", sim.sleeper, now_clock());

  ASSERT_TRUE(renamed.ok()) << renamed.error().display();
  EXPECT_EQ(renamed->new_file_no, 5u);
  EXPECT_EQ(renamed->playlist_error, "");
  EXPECT_EQ(entries_of(sim, 0, playlist),
            (std::vector<FidlEntry>{rio(songs[0]), rio(5), rio(songs[2])}));
  EXPECT_FALSE(sim.player.file(0, songs[1]).has_value());
  EXPECT_EQ(parse_rio_file(sim.player.file(0, 5)->record)->title, "B");
}

// When more than one file fits the record sent and the date tells none apart, the copy is not
// identified: playlists stay as they were, the old copy stays too, and the result says so.
TEST(FollowSongInPlaylists, ACopyThatCannotBeIdentifiedLeavesPlaylistsAndTheOldCopy) {
  SimDevice sim;
  sim.player.set_ignore_overwrite_title(true);
  sim.player.set_mod_date_override(1'234);
  const Bytes data = testing::byte_pattern(5'000);
  const std::uint32_t song = sim.player.add_file(
      0, SimFileInfo{.name = "D:\\a.mp3", .title = "Old", .mod_date = 1'234, .slot = 0}, data);
  // A copy stored earlier that already carries the new title.
  sim.player.add_file(0, SimFileInfo{.name = "D:\\a.mp3", .title = "New", .mod_date = 1'234}, data);
  const std::uint32_t playlist = sim.player.add_playlist(
      0, "list", serialize_fidl(std::vector<FidlEntry>{entry(song_rio_num(song, 0))}));
  const Bytes playlist_before = sim.player.file(0, playlist)->data;
  sim.player.clear_wire_log();

  const Result<Rewritten> renamed =
      rename_song_title(sim.transport, 0, song, "New", sim.sleeper, now_clock());

  ASSERT_TRUE(renamed.ok()) << renamed.error().display();
  EXPECT_EQ(renamed->new_file_no, std::nullopt);
  EXPECT_EQ(renamed->playlist_error,
            fmt::format("the new copy of file_no={} could not be identified on memUnit 0; "
                        "playlists left as they were and file_no={} kept",
                        song, song));
  for (const std::string& line : sim.wire()) EXPECT_NE(line.rfind("control_in 0x78", 0), 0u);
  EXPECT_TRUE(sim.player.file(0, song).has_value());
  EXPECT_EQ(sim.player.file(0, playlist)->data, playlist_before);
}

// Whether a playlist entry on `unit` names a song that is on the player, by the listing's rule:
// the number less 0x4000 and the number itself, on the playlist's own unit first.
bool names_a_song(const SimDevice& sim, std::uint8_t unit, std::uint32_t rio_num) {
  const std::uint8_t units[] = {unit, static_cast<std::uint8_t>(unit == 1 ? 0 : 1)};
  const std::uint32_t numbers[] = {rio_num >= 0x4000 ? rio_num - 0x4000 : 0, rio_num};
  for (const std::uint8_t u : units) {
    for (const std::uint32_t number : numbers) {
      const auto file = sim.player.file(u, number);
      if (file && parse_rio_file(file->record)->type == kFileTypeMpg3) return true;
    }
  }
  return false;
}

// A song in a playlist on each unit, renamed on a player that keeps the old title after an
// overwrite, so that the rename stores a new copy; `cut_at` cuts the power at that wire call.
struct CutRename {
  std::uint8_t unit;
  std::size_t cut_at = 0;  // 0: no cut
  SimDevice sim{};
  Bytes data = testing::byte_pattern(20'000);
  std::uint32_t song = 0;
  Result<Rewritten> result = Rewritten{};

  void run() {
    const std::uint8_t other = unit == 1 ? 0 : 1;
    sim.player.set_ignore_overwrite_title(true);
    song = sim.player.add_file(unit, SimFileInfo{.name = "D:\\a.mp3", .title = "Old", .slot = 0},
                               data);
    const std::uint32_t neighbour = sim.player.add_file(
        unit, SimFileInfo{.name = "D:\\b.mp3", .title = "B"}, testing::byte_pattern(3'000));
    sim.player.add_playlist(
        unit, "own",
        serialize_fidl(std::vector<FidlEntry>{entry(song_rio_num(neighbour, unit)),
                                              entry(song_rio_num(song, unit))}));
    sim.player.add_playlist(
        other, "other", serialize_fidl(std::vector<FidlEntry>{entry(song_rio_num(song, unit), 1)}));
    sim.player.set_wire_logging(cut_at == 0);
    if (cut_at != 0) sim.player.cut_power_at_call(cut_at);
    result = rename_song_title(sim.transport, unit, song, "New", sim.sleeper, now_clock());
    sim.player.plug_in();
  }

  std::size_t copies() const {
    std::size_t count = 0;
    for (const auto& file : sim.player.files(unit)) count += file.data == data ? 1 : 0;
    return count;
  }
};

TEST(FollowSongInPlaylists, APowerCutAnywhereInAFallbackLeavesNoEntryNamingNothing) {
  for (const std::uint8_t unit : {std::uint8_t{1}, std::uint8_t{0}}) {
    CutRename clean{.unit = unit};
    clean.run();
    ASSERT_TRUE(clean.result.ok() && clean.result->playlist_error.empty()) << int{unit};
    const std::size_t calls = clean.sim.player.wire_log().size();

    for (std::size_t cut_at = 1; cut_at <= calls; ++cut_at) {
      SCOPED_TRACE(fmt::format("unit {}, power cut at call {} of {}", unit, cut_at, calls));
      CutRename cut{.unit = unit, .cut_at = cut_at};
      cut.run();

      ASSERT_GE(cut.copies(), 1u);
      for (const std::uint8_t playlist_unit : {std::uint8_t{0}, std::uint8_t{1}}) {
        for (const auto& file : cut.sim.player.files(playlist_unit)) {
          if (parse_rio_file(file.record)->type != kFileTypePlaylist) continue;
          const auto entries = parse_fidl(file.data);
          ASSERT_TRUE(entries.ok());
          for (const FidlEntry& e : *entries) {
            ASSERT_TRUE(names_a_song(cut.sim, playlist_unit, e.rio_num))
                << "playlist " << file.file_no << " on unit " << int{playlist_unit} << " names "
                << e.rio_num;
          }
        }
      }
      // Success without a note means the move is complete: one copy, the old number gone.
      if (cut.result.ok() && cut.result->playlist_error.empty()) {
        EXPECT_EQ(cut.copies(), 1u);
        EXPECT_FALSE(cut.sim.player.file(unit, cut.song).has_value());
      }
    }
  }
}

}  // namespace
}  // namespace vexan::core::rename
