/*
 * Runs list_playlist_songs against a simulated player with two memory units. A table of cases
 * fixes the order in which an entry's candidates are tried, by seeding files under chosen numbers
 * and comparing file number, unit and entry position of what comes back. The other tests cover log
 * lines, copied fields, repeated numbers, empty playlists and the failures of the device steps,
 * for which a wrapper transport refuses picked control requests. Log captures start after the
 * player is seeded and before the call under test.
 */
#include "core/playlist/list_playlist_songs.h"

#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/playlist/playlist_test_player.h"
#include "testing/log_capture.h"
#include "testing/sim_device.h"

namespace vexan::core::playlist {
namespace {

using playlist_testing::add_playlist;
using playlist_testing::add_song;
using playlist_testing::entry;
using vexan::testing::LogCapture;
using vexan::testing::LogRecord;
using vexan::testing::SimDevice;
using vexan::testing::SimTransport;

// The name under which the captured records are filed; each log check reads and compares only this
// target.
constexpr const char* kTarget = "vexan_core::api::playlist";

// Forwards to the simulated player but fails the control requests a test picks.
class FailingRequests final : public Transport {
 public:
  FailingRequests(SimTransport& inner, std::function<bool(const ControlSetup&)> fails)
      : inner_(inner), fails_(std::move(fails)) {}

  Status control_out(ControlSetup setup, ByteView data) override {
    return inner_.control_out(setup, data);
  }
  Result<Bytes> control_in(ControlSetup setup) override {
    // A picked request ends here and never reaches the player, so its state stays as if nothing
    // had been asked.
    if (fails_(setup)) return CoreError::usb("control_in: unit unreadable");
    return inner_.control_in(setup);
  }
  Status bulk_out(std::uint8_t endpoint, ByteView data) override {
    return inner_.bulk_out(endpoint, data);
  }
  Result<Bytes> bulk_in(std::uint8_t endpoint, std::size_t length) override {
    return inner_.bulk_in(endpoint, length);
  }
  Status reset() override { return inner_.reset(); }

 private:
  SimTransport& inner_;
  std::function<bool(const ControlSetup&)> fails_;
};

// One file to place on the player; left without a type it is a song, so table rows name a type
// only where it must not be one.
struct Seed {
  std::uint8_t unit;
  std::uint32_t file_no;
  std::uint32_t type = kFileTypeMpg3;
};

// The part of a song that shows which candidate won. Text fields are left out, since the seeded
// files share the same text.
struct Found {
  std::uint32_t file_no;
  std::uint8_t mem_unit;
  std::uint64_t entry_index;

  friend bool operator==(const Found&, const Found&) = default;
};

// GoogleTest finds this through the type's namespace and uses it when a comparison fails. The unit
// goes out as an int because a std::uint8_t would print as a character.
void PrintTo(const Found& found, std::ostream* out) {
  *out << "{file_no " << found.file_no << ", unit " << int{found.mem_unit} << ", entry "
       << found.entry_index << "}";
}

// `label` becomes the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct ResolveCase {
  std::string label;
  std::uint8_t playlist_unit;
  std::vector<Seed> files;
  std::vector<std::uint32_t> rio_nums;
  std::vector<Found> expected;
};

class PlaylistResolution : public ::testing::TestWithParam<ResolveCase> {};

// Each row gets its own device. The playlist is added after the files, and the songs are reduced
// to `Found`, so one comparison checks order, gaps and repeats.
TEST_P(PlaylistResolution, TakesTheFirstCandidateInOrder) {
  const ResolveCase& c = GetParam();
  SimDevice sim;
  for (const Seed& seed : c.files) add_song(sim.player, seed.unit, seed.file_no, "s", seed.type);
  std::vector<FidlEntry> entries;
  for (const std::uint32_t rio_num : c.rio_nums) entries.push_back(entry(rio_num));
  const std::uint32_t playlist = add_playlist(sim.player, c.playlist_unit, entries);

  const Result<std::vector<PlaylistSong>> songs =
      list_playlist_songs(sim.transport, playlist, c.playlist_unit, sim.sleeper);

  ASSERT_TRUE(songs.ok()) << songs.error().display();
  std::vector<Found> found;
  for (const PlaylistSong& song : *songs) {
    found.push_back({song.file_no, song.mem_unit, song.entry_index});
  }
  EXPECT_EQ(found, c.expected);
}

constexpr std::uint32_t kPls = kFileTypePlaylist;

// With entry 0x4005 and the playlist on unit 1, the rows take away one candidate after another: 5
// on unit 1 wins, then 0x4005 on unit 1, then 5 on unit 0, then 0x4005 on unit 0. In the row with
// a playlist under number 5, two songs that later candidates would reach stay unused and the
// result is empty. A plain 5 has the low reading 0, which no seeded file carries, so the number
// itself decides.
INSTANTIATE_TEST_SUITE_P(
    Table, PlaylistResolution,
    ::testing::Values(
        ResolveCase{"OwnUnitBeforeTheOther", 0, {{0, 5}, {1, 5}}, {5}, {{5, 0, 0}}},
        ResolveCase{"OtherUnitWhenTheOwnLacksIt", 0, {{1, 5}}, {5}, {{5, 1, 0}}},
        ResolveCase{
            "LowReadingFirstOnTheOwnUnit", 1, {{1, 5}, {1, 0x4005}, {0, 5}}, {0x4005}, {{5, 1, 0}}},
        ResolveCase{
            "WholeNumberOnTheOwnUnitNext", 1, {{1, 0x4005}, {0, 5}}, {0x4005}, {{0x4005, 1, 0}}},
        ResolveCase{
            "LowReadingOnTheOtherUnitThird", 1, {{0, 5}, {0, 0x4005}}, {0x4005}, {{5, 0, 0}}},
        ResolveCase{"WholeNumberOnTheOtherUnitLast", 1, {{0, 0x4005}}, {0x4005}, {{0x4005, 0, 0}}},
        ResolveCase{
            "HitThatIsNoSongStopsTheLookup", 0, {{0, 5, kPls}, {0, 0x4005}, {1, 5}}, {0x4005}, {}},
        ResolveCase{"DanglingEntriesLeaveGaps",
                    0,
                    {{0, 5}, {0, 7}},
                    {0x4005, 0x4009, 0x4007},
                    {{5, 0, 0}, {7, 0, 2}}},
        ResolveCase{
            "RepeatedEntriesRepeatTheSong", 0, {{0, 5}}, {0x4005, 0x4005}, {{5, 0, 0}, {5, 0, 1}}},
        ResolveCase{"EmptyPlaylist", 0, {{0, 5}}, {}, {}}),
    [](const auto& info) { return info.param.label; });

// Entry 0 is a song, entry 1 points to nothing and entry 2 to a playlist, so one run passes
// through all three outcomes of the loop.
TEST(ListPlaylistSongs, LogsEachStepAndCopiesTheSongsRecord) {
  SimDevice sim;
  vexan::testing::SimFileInfo song;
  song.file_no = 5;
  song.name = "D:\\a.mp3";
  song.title = "A";
  song.artist = "Artist";
  song.album = "Album";
  song.time = 215;
  // Comes back as 192, which is 24576 / 128.
  song.bit_rate = 24576;
  song.word_36 = 9;
  sim.player.add_file(0, song, Bytes(300, 1));
  add_song(sim.player, 0, 7, "p", kPls);
  const std::uint32_t playlist =
      add_playlist(sim.player, 0, {entry(0x4005), entry(9, 1), entry(0x4007)});
  const LogCapture logs;

  const Result<std::vector<PlaylistSong>> songs =
      list_playlist_songs(sim.transport, playlist, 0, sim.sleeper);

  ASSERT_TRUE(songs.ok()) << songs.error().display();
  const std::vector<PlaylistSong> expected = {{.name = "D:\\a.mp3",
                                               .title = "A",
                                               .artist = "Artist",
                                               .album = "Album",
                                               .file_no = 5,
                                               .size = 300,
                                               .time = 215,
                                               .bit_rate = 192,
                                               .word_36 = 9,
                                               .entry_index = 0,
                                               .mem_unit = 0}};
  EXPECT_EQ(*songs, expected);
  using spdlog::level::info;
  using spdlog::level::warn;
  // The whole list is compared, so an extra, missing or reordered record fails the test. The 30
  // bytes are a 12-byte header and three entries of 6 bytes. The playlist itself appears in the
  // listing, hence three file numbers for the two files added above.
  const std::vector<LogRecord> expected_logs = {
      {kTarget, info,
       fmt::format("list_playlist_songs: playlist file_no={}, mem_unit=0, FIDL data size=30 bytes",
                   playlist)},
      {kTarget, info, "list_playlist_songs: FIDL parsed, nsongs=3, entries=3"},
      {kTarget, info, "  entry[0]: rio_num=0x004005, file_no=5, sflags=[0, 0, 0]"},
      {kTarget, info, "  entry[1]: rio_num=0x000009, file_no=0, sflags=[0, 0, 1]"},
      {kTarget, info, "  entry[2]: rio_num=0x004007, file_no=7, sflags=[0, 0, 0]"},
      {kTarget, info,
       fmt::format("list_playlist_songs: files_local (mem_unit=0) count=3, file_nos=[5, 7, {}]",
                   playlist)},
      {kTarget, info, "list_playlist_songs: files_remote (mem_unit=1) count=0, file_nos=[]"},
      {kTarget, warn,
       "list_playlist_songs: entry[1] rio_num=0x000009 (file_no=0 or 9) not found in either "
       "mem_unit"},
      {kTarget, warn,
       "list_playlist_songs: entry[2] file_no=7 is not MP3 (type=0x504c5320), skipped"},
      {kTarget, info, "list_playlist_songs: returning 1 songs"}};
  EXPECT_EQ(logs.records(kTarget), expected_logs);
}

TEST(ListPlaylistSongs, UnlistableOtherUnitOnlyLeavesItsSongsOut) {
  SimDevice sim;
  add_song(sim.player, 0, 5);
  add_song(sim.player, 1, 6);
  const std::uint32_t playlist = add_playlist(sim.player, 0, {entry(0x4005), entry(6, 1)});
  // Fails only the slot reads of unit 1, so the download and the listing of unit 0 go through.
  // File 6 does exist on unit 1 but cannot be seen.
  FailingRequests transport(
      sim.transport, [](const ControlSetup& s) { return s.request == 0x69 && s.value == 1; });
  const LogCapture logs;

  const Result<std::vector<PlaylistSong>> songs =
      list_playlist_songs(transport, playlist, 0, sim.sleeper);

  ASSERT_TRUE(songs.ok()) << songs.error().display();
  ASSERT_EQ(songs->size(), 1u);
  EXPECT_EQ((*songs)[0].file_no, 5u);
  const std::vector<LogRecord> records = logs.records(kTarget);
  const LogRecord skipped{kTarget, spdlog::level::info,
                          "list_playlist_songs: cannot list files on mem_unit=1 (USB transport "
                          "error: control_in: unit unreadable), skipping remote lookup"};
  EXPECT_NE(std::find(records.begin(), records.end(), skipped), records.end());
}

// The failure has to strike in the second walk over the slots, after the download has succeeded,
// to prove that the listing's error is returned.
TEST(ListPlaylistSongs, UnlistableOwnUnitFailsTheCall) {
  SimDevice sim;
  add_song(sim.player, 0, 5);
  const std::uint32_t playlist = add_playlist(sim.player, 0, {entry(0x4005)});
  // The download finds the playlist in slot 2; the listing walks on to slot 5.
  FailingRequests transport(
      sim.transport, [](const ControlSetup& s) { return s.request == 0x69 && s.index == 5; });

  const Result<std::vector<PlaylistSong>> songs =
      list_playlist_songs(transport, playlist, 0, sim.sleeper);

  ASSERT_FALSE(songs.ok());
  EXPECT_EQ(songs.error().display(), "USB transport error: control_in: unit unreadable");
}

TEST(ListPlaylistSongs, LaterSlotWinsForARepeatedFileNumber) {
  SimDevice sim;
  vexan::testing::SimFileInfo early;
  early.file_no = 5;
  early.title = "early";
  early.slot = 3;
  // Copied from `early`, so the two share number 5 and differ in title and slot alone; the title
  // tells which one was taken.
  vexan::testing::SimFileInfo late = early;
  late.title = "late";
  late.slot = 7;
  sim.player.add_file(0, early, Bytes(10, 0));
  sim.player.add_file(0, late, Bytes(10, 0));
  const std::uint32_t playlist = add_playlist(sim.player, 0, {entry(0x4005)});

  const Result<std::vector<PlaylistSong>> songs =
      list_playlist_songs(sim.transport, playlist, 0, sim.sleeper);

  ASSERT_TRUE(songs.ok()) << songs.error().display();
  ASSERT_EQ(songs->size(), 1u);
  EXPECT_EQ((*songs)[0].title, "late");
}

TEST(ListPlaylistSongs, EmptyPlaylistStillListsBothUnits) {
  SimDevice sim;
  const std::uint32_t playlist = add_playlist(sim.player, 1, {});
  const LogCapture logs;

  const Result<std::vector<PlaylistSong>> songs =
      list_playlist_songs(sim.transport, playlist, 1, sim.sleeper);

  ASSERT_TRUE(songs.ok()) << songs.error().display();
  EXPECT_TRUE(songs->empty());
  const std::vector<LogRecord> records = logs.records(kTarget);
  // Size, entry count, one record for each unit and the final count; no entry lines, since there
  // are no entries.
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[2].message,
            fmt::format("list_playlist_songs: files_local (mem_unit=1) count=1, file_nos=[{}]",
                        playlist));
  EXPECT_EQ(records[3].message,
            "list_playlist_songs: files_remote (mem_unit=0) count=0, file_nos=[]");
  EXPECT_EQ(records[4].message, "list_playlist_songs: returning 0 songs");
}

// Both files download without trouble, so the parser is what fails. The song's data starts with
// bytes of 85, the letter U, hence the quoted UUUU; the empty file logs an empty head.
TEST(ListPlaylistSongs, UndecodableFileFailsBeforeAnyListing) {
  const struct {
    std::string label;
    bool song;  // a song's number in place of a playlist's
    std::string error;
    std::string head;
  } cases[] = {{"SongNumber", true, "parse error: parse_fidl: bad magic, expected FIDL, got UUUU",
                "[85, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85, 85]"},
               {"EmptyFile", false,
                "parse error: parse_fidl: buffer too short for header (got 0, need 12)", "[]"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SimDevice sim;
    const std::uint32_t file_no =
        c.song ? add_song(sim.player, 0, 5) : sim.player.add_playlist(0, "Empty", {});
    const LogCapture logs;

    const Result<std::vector<PlaylistSong>> songs =
        list_playlist_songs(sim.transport, file_no, 0, sim.sleeper);

    ASSERT_FALSE(songs.ok());
    EXPECT_EQ(songs.error().display(), c.error);
    const std::vector<LogRecord> records = logs.records(kTarget);
    // Two records, the size and the warning, show that no unit was listed after the parse failed.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1], (LogRecord{kTarget, spdlog::level::warn,
                                     "list_playlist_songs: FIDL parse failed: " + c.error +
                                         ". First 16 bytes: " + c.head}));
  }
}

// The player is empty, so the search for 999 ends at the first empty slot; the download's error
// comes back to the caller.
TEST(ListPlaylistSongs, MissingPlaylistFailsWithTheDownloadError) {
  SimDevice sim;

  const Result<std::vector<PlaylistSong>> songs =
      list_playlist_songs(sim.transport, 999, 0, sim.sleeper);

  ASSERT_FALSE(songs.ok());
  EXPECT_EQ(songs.error().display(),
            "device error: download_file: file 999 not found on memUnit 0 (slot iteration hit "
            "empty slot)");
}

}  // namespace
}  // namespace vexan::core::playlist
