#include "core/rename/playlists_follow.h"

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

TEST(FollowSongInPlaylists, APlaylistThatCannotBeRewrittenIsReportedAndTheRenameStands) {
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
  EXPECT_EQ(entries_of(sim, 1, good), (std::vector<FidlEntry>{entry(moved)}));
  const std::string error = fmt::format(
      "device error: playlists not updated to file_no={}: playlist {} on memUnit 0: parse "
      "error: parse_fidl: buffer too short for header (got 2, need 12)",
      moved, broken);
  EXPECT_EQ(renamed->playlist_error, error);
  EXPECT_EQ(playlist_note(*renamed), "已改写，但歌单未能指向新文件：" + error);
  EXPECT_EQ(sim.player.file(0, broken)->data, (Bytes{'X', 'Y'}));
}

}  // namespace
}  // namespace vexan::core::rename
