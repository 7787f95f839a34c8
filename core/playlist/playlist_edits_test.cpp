/*
 * Runs the playlist edits against a simulated player and checks three things: the entries stored,
 * the record's bytes, and the requests seen on the wire. The fixture holds one simulated device
 * and a fixed clock, so expected dates are exact. Tests that loop over cases build a device of
 * their own for each case, so that no case sees files or wire lines left by another. Failing edits
 * are checked for their error text as well as for having written nothing.
 */
#include "core/playlist/playlist_edits.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/playlist/playlist_reference.h"
#include "core/playlist/playlist_test_player.h"
#include "core/protocol/byte_order.h"
#include "core/protocol/fidl.h"
#include "core/protocol/file_record.h"
#include "testing/sim_device.h"

namespace vexan::core::playlist {
namespace {

using playlist_testing::add_playlist;
using playlist_testing::add_song;
using playlist_testing::entry;
using vexan::testing::FixedClock;
using vexan::testing::SimDevice;
using vexan::testing::SimFile;

constexpr std::uint32_t kNow = 1'700'000'000;

// Matches on the start of each line, so a write request counts whatever unit or file number
// follows it.
bool wrote_anything(const SimDevice& sim) {
  const std::vector<std::string> wire = sim.wire();
  return std::any_of(wire.begin(), wire.end(), [](const std::string& line) {
    return line.starts_with("control_in 0x88") || line.starts_with("control_in 0x6c");
  });
}

// The file must exist and parse; the result is unwrapped without a check.
std::vector<FidlEntry> stored_entries(const SimDevice& sim, std::uint8_t unit,
                                      std::uint32_t file_no) {
  return parse_fidl(sim.player.file(unit, file_no)->data).value();
}

class PlaylistEdits : public ::testing::Test {
 protected:
  // Works out the flags from the two units, so a test states only where the song and the playlist
  // lie.
  Status add(std::uint32_t song, std::uint8_t song_unit, std::uint32_t playlist,
             std::uint8_t playlist_unit) {
    return add_song_to_playlist(sim.transport, song, song_unit, playlist, playlist_unit,
                                playlist_entry_flags(song_unit, playlist_unit), sim.sleeper, clock);
  }

  SimDevice sim;
  FixedClock clock = FixedClock::at_unix_seconds(kNow);
};

struct AddCase {
  std::string label;
  std::uint8_t song_unit;
  std::uint8_t playlist_unit;
  FidlEntry appended;
};

class AddSong : public PlaylistEdits, public ::testing::WithParamInterface<AddCase> {};

// One entry is there beforehand, so the check on order shows that the new one goes last and the
// old one survives.
TEST_P(AddSong, AppendsTheSongsReferenceAtTheEnd) {
  const AddCase& c = GetParam();
  const std::uint32_t playlist = add_playlist(sim.player, c.playlist_unit, {entry(0x4009)});

  const Status added = add(5, c.song_unit, playlist, c.playlist_unit);

  ASSERT_TRUE(added.ok()) << added.error().display();
  EXPECT_EQ(stored_entries(sim, c.playlist_unit, playlist),
            (std::vector<FidlEntry>{entry(0x4009), c.appended}));
  // 12 bytes for an empty playlist and 6 for each of two entries make 24.
  EXPECT_EQ(parse_rio_file(sim.player.file(c.playlist_unit, playlist)->record)->size, 24u);
}

// Covers all four pairings of units 0 and 1. The song's unit alone decides the number (5 or
// 0x4005), while the flag depends on whether the two units differ.
INSTANTIATE_TEST_SUITE_P(
    Units, AddSong,
    ::testing::Values(AddCase{"SongOnInternalMemorySameUnit", 0, 0, entry(0x004005, 0)},
                      AddCase{"SongOnSdCardOtherUnit", 1, 0, entry(0x000005, 1)},
                      AddCase{"SongOnSdCardSameUnit", 1, 1, entry(0x000005, 0)},
                      AddCase{"SongOnInternalMemoryOtherUnit", 0, 1, entry(0x004005, 1)}),
    [](const auto& info) { return info.param.label; });

// A playlist record as the player keeps it: bit 0 set, numbers and bytes in the areas the
// host does not name.
Bytes player_record(std::uint32_t file_no, std::uint32_t size, ByteView name) {
  RioFile file;
  file.file_no = file_no;
  file.size = size;
  file.type = kFileTypePlaylist;
  file.title = "Mix";
  file.word_4 = 4;
  file.time = 12;
  file.word_36 = 36;
  file.bit_rate = 40;
  file.mod_date = 1000;
  Bytes record = build_file_record(file);
  // Bits and name are written straight into the built record, so it holds exactly these bytes,
  // including a name that is not UTF-8.
  write_u32_le(record, file_record::kBits, 0x4001);
  std::copy(name.begin(), name.end(), record.begin() + file_record::kName);
  // Marks in places no field above covers. They would vanish if an edit rebuilt the record from
  // its decoded fields alone.
  record[30] = 0xAA;
  record[100] = 0xBB;
  record[2000] = 0xCC;
  return record;
}

// What every edit leaves of such a record: its new size, the current time, bit 0 cleared and
// bits 4 and 8 set, the name stored in UTF-8; every other byte as it was.
Bytes edited_record(Bytes record, std::uint32_t size, std::string_view utf8_name) {
  write_u32_le(record, file_record::kSize, size);
  write_u32_le(record, file_record::kModDate, kNow);
  // 0x4001 without bit 0 is 0x4000; adding bits 4 and 8 (0x10 and 0x100) gives 0x4110.
  write_u32_le(record, file_record::kBits, 0x4110);
  // The whole 64-byte field is cleared first, so that nothing of the old name can remain behind
  // the new one.
  std::fill_n(record.begin() + file_record::kName, 64, 0);
  std::copy(utf8_name.begin(), utf8_name.end(), record.begin() + file_record::kName);
  return record;
}

const Bytes kGbkName = {0xC4, 0xE3, 0xBA, 0xC3};  // 你好 in GBK

TEST_F(PlaylistEdits, AddRewritesTheFileInPlaceKeepingTheRecordsOtherBytes) {
  const Bytes old_data = serialize_fidl(std::vector<FidlEntry>{entry(0x4009)});
  // Slot 3 rather than the first, so that a file stored anew elsewhere would show. The size of 18
  // matches one entry: 12 + 6.
  sim.player.put_raw_slot(0, 3, player_record(40, 18, kGbkName), old_data);

  ASSERT_TRUE(add(5, 0, 40, 0).ok());

  const std::optional<SimFile> file = sim.player.file(0, 40);
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->slot, 3u);
  EXPECT_EQ(file->record, edited_record(player_record(40, 18, kGbkName), 24, "你好"));
  // Still one file: the edit replaced it and left no second copy behind.
  EXPECT_EQ(sim.player.files(0).size(), 1u);
  const std::vector<std::string> wire = sim.wire();
  EXPECT_EQ(std::count(wire.begin(), wire.end(), "control_in 0x88 0 40"), 1);
}

TEST_F(PlaylistEdits, RepairRewritesTheRecordAndKeepsTheBytes) {
  for (const std::uint32_t type : {kFileTypePlaylist, kFileTypeMpg3}) {
    SCOPED_TRACE(type);
    SimDevice device;
    // Any bytes: a repair does not parse the file, so a song's number works too.
    const Bytes data = {'U', 'U', 'U', 'U', 'U'};
    // The size of 5 has to match the data, as a repair refuses a file that downloads shorter than
    // its record says.
    Bytes record = player_record(40, 5, kGbkName);
    write_u32_le(record, file_record::kType, type);
    device.player.put_raw_slot(1, 2, record, data);

    const Status repaired =
        repair_playlist_encoding(device.transport, 40, 1, device.sleeper, clock);

    ASSERT_TRUE(repaired.ok()) << repaired.error().display();
    const std::optional<SimFile> file = device.player.file(1, 40);
    EXPECT_EQ(file->data, data);
    // The expectation is built from the same record, so the type written above must survive the
    // repair as well.
    EXPECT_EQ(file->record, edited_record(record, 5, "你好"));
    // No free-space check.
    const std::vector<std::string> wire = device.wire();
    EXPECT_EQ(std::count(wire.begin(), wire.end(), "control_in 0x68 1 0"), 0);
  }
}

// A time before 1970 has no unsigned form: -5 cast to 32 bits would become 4294967291, a date far
// in the future, so zero is expected instead.
TEST_F(PlaylistEdits, ClockBefore1970WritesModDateZero) {
  clock = FixedClock::at_unix_seconds(-5);
  const std::uint32_t playlist = add_playlist(sim.player, 0, {});

  ASSERT_TRUE(add(5, 0, playlist, 0).ok());

  EXPECT_EQ(parse_rio_file(sim.player.file(0, playlist)->record)->mod_date, 0u);
}

TEST_F(PlaylistEdits, EmptyPlaylistGrowsTo18BytesAndNeedsExactly2066Free) {
  for (const bool enough : {true, false}) {
    SCOPED_TRACE(enough);
    SimDevice device;
    const std::uint32_t playlist = add_playlist(device.player, 0, {});
    // The playlist's own 12 bytes count as used.
    device.player.set_memory_size(0, 12 + 2066 - (enough ? 0 : 1));

    const Status added =
        add_song_to_playlist(device.transport, 5, 0, playlist, 0, {0, 0, 0}, device.sleeper, clock);

    const std::optional<SimFile> file = device.player.file(0, playlist);
    if (enough) {
      ASSERT_TRUE(added.ok()) << added.error().display();
      EXPECT_EQ(file->data.size(), 18u);
    } else {
      ASSERT_FALSE(added.ok());
      EXPECT_TRUE(added.error().display().starts_with(
          "device error: 存储空间不足：需要 2066 字节（2.0KB），仅有 2065 字节空闲（2.0KB）。"))
          << added.error().display();
      // The refused playlist is still the empty one, not a partly written file.
      EXPECT_EQ(file->data, serialize_fidl({}));
      EXPECT_FALSE(wrote_anything(device));
    }
  }
}

// Pins down that a plain add does not look for duplicates, unlike add_missing_songs_to_playlist.
TEST_F(PlaylistEdits, AddingTheSameSongTwiceLeavesTwoEntries) {
  const std::uint32_t playlist = add_playlist(sim.player, 0, {});

  ASSERT_TRUE(add(5, 1, playlist, 0).ok());
  ASSERT_TRUE(add(5, 1, playlist, 0).ok());

  EXPECT_EQ(stored_entries(sim, 0, playlist), (std::vector<FidlEntry>{entry(5, 1), entry(5, 1)}));
}

// A song just stored joins the playlist only under a number told apart from every other file's;
// otherwise the playlist is left as it was, untouched on the wire.
TEST_F(PlaylistEdits, ANewSongJoinsOnlyUnderANumberToldApart) {
  const std::uint32_t playlist = add_playlist(sim.player, 0, {});

  ASSERT_TRUE(add_new_song_to_playlist(sim.transport, StoredFile{.file_no = 5, .identified = true},
                                       0, playlist, 0, {0, 0, 0}, sim.sleeper, clock)
                  .ok());
  // Drops the traffic of the successful add, so that the last check sees the refused one alone.
  sim.player.clear_wire_log();
  const Status likeliest =
      add_new_song_to_playlist(sim.transport, StoredFile{.file_no = 7, .identified = false}, 0,
                               playlist, 0, {0, 0, 0}, sim.sleeper, clock);

  ASSERT_FALSE(likeliest.ok());
  EXPECT_EQ(likeliest.error().display(), kNewSongNotToldApartText);
  EXPECT_EQ(stored_entries(sim, 0, playlist), (std::vector<FidlEntry>{entry(0x4005)}));
  // Stricter than wrote_anything: the refusal must come before even the download.
  EXPECT_TRUE(sim.wire().empty());
}

// Songs the playlist names already are left as they are; the others are appended in the order
// given, once each, in one rewrite; with none missing, nothing is written.
TEST_F(PlaylistEdits, AddingMissingSongsAppendsOnlyThoseNoEntryNames) {
  const std::uint32_t playlist = add_playlist(sim.player, 0, {entry(0x4005), entry(9, 1)});

  // Song 5 is named already as 0x4005 and the second 7 repeats the first, which leaves 7 and 8.
  // Entry 9 with its flag matches none of them and stays in place.
  const auto appended = add_missing_songs_to_playlist(sim.transport, {7, 5, 8, 7}, 0, playlist, 0,
                                                      {0, 0, 0}, sim.sleeper, clock);

  ASSERT_TRUE(appended.ok()) << appended.error().display();
  EXPECT_EQ(*appended, (std::vector<std::uint32_t>{7, 8}));
  EXPECT_EQ(stored_entries(sim, 0, playlist),
            (std::vector<FidlEntry>{entry(0x4005), entry(9, 1), entry(0x4007), entry(0x4008)}));

  sim.player.clear_wire_log();
  const auto again = add_missing_songs_to_playlist(sim.transport, {5, 7, 8}, 0, playlist, 0,
                                                   {0, 0, 0}, sim.sleeper, clock);
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(again->empty());
  // Finding out that nothing is missing takes a download, so the wire is not empty here; only
  // writes are ruled out.
  EXPECT_FALSE(wrote_anything(sim));
}

// The seeded song is 100 bytes of 0x55, the letter U, hence the UUUU in the message.
TEST_F(PlaylistEdits, AddingToASongFailsWithTheParseErrorAndWritesNothing) {
  const std::uint32_t song = add_song(sim.player, 0, 5);
  const SimFile before = *sim.player.file(0, song);

  const Status added = add(6, 0, song, 0);

  ASSERT_FALSE(added.ok());
  EXPECT_EQ(added.error().display(), "parse error: parse_fidl: bad magic, expected FIDL, got UUUU");
  EXPECT_EQ(sim.player.file(0, song)->data, before.data);
  EXPECT_FALSE(wrote_anything(sim));
}

// The player holds no files at all, so the search ends at the first slot.
TEST_F(PlaylistEdits, MissingPlaylistFailsWithTheDownloadError) {
  const Status added = add(5, 0, 999, 0);

  ASSERT_FALSE(added.ok());
  EXPECT_EQ(added.error().display(),
            "device error: download_file: file 999 not found on memUnit 0 (slot iteration hit "
            "empty slot)");
  EXPECT_FALSE(wrote_anything(sim));
}

TEST_F(PlaylistEdits, ShortDownloadIsNeverWrittenBack) {
  const struct {
    std::string label;
    std::function<Status(SimDevice&, std::uint32_t)> edit;
  } edits[] = {{"Add",
                [&](SimDevice& device, std::uint32_t playlist) {
                  return add_song_to_playlist(device.transport, 5, 0, playlist, 0, {0, 0, 0},
                                              device.sleeper, clock);
                }},
               {"Repair", [&](SimDevice& device, std::uint32_t playlist) {
                  return repair_playlist_encoding(device.transport, playlist, 0, device.sleeper,
                                                  clock);
                }}};
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit.label);
    SimDevice device;
    // The record claims a second block that the player never sends: the download ends with
    // "SRIODONE" after the first.
    vexan::testing::SimFileInfo info;
    info.type = kFileTypePlaylist;
    // The record claims 16396 bytes, 12 more than one block of 16384, so the first block alone
    // leaves the file short.
    info.record_size = 16384 + 12;
    const std::uint32_t playlist =
        device.player.add_file(0, info, serialize_fidl(std::vector<FidlEntry>{entry(0x4009)}));
    // A copy taken before the edit, to compare record and data byte for byte afterwards.
    const SimFile before = *device.player.file(0, playlist);

    const Status edited = edit.edit(device, playlist);

    ASSERT_FALSE(edited.ok());
    // The kind matters as well as the text: a short file is a device error, not a parse error.
    EXPECT_EQ(edited.error().kind(), CoreError::Kind::Device);
    EXPECT_EQ(edited.error().display(),
              fmt::format("device error: playlist file {} on memUnit 0 came short: got 16384 of "
                          "16396 bytes; not rewritten",
                          playlist));
    EXPECT_FALSE(wrote_anything(device));
    EXPECT_EQ(device.player.file(0, playlist)->record, before.record);
    EXPECT_EQ(device.player.file(0, playlist)->data, before.data);
  }
}

// A playlist of three blocks whose block comes short from the player: before the last, the
// download fails and aborts; the last one leaves the file short. Either way nothing is
// written and the playlist stays byte-exact.
TEST_F(PlaylistEdits, AShortBlockAnywhereLeavesThePlaylistAsItWas) {
  std::vector<FidlEntry> entries;
  for (std::uint32_t i = 0; i < 6000; ++i) entries.push_back(entry(0x4000 + i));
  // 12 + 6000 × 6 = 36012 bytes: two full blocks of 16384 and a last one of 3244.
  const Bytes document = serialize_fidl(entries);  // 36012 bytes
  const struct {
    const char* label;
    // Counted from 1: slots take reads 1 and 2, the opening replies 3 and 4, then each block a
    // token and its data, so the data of the three blocks are reads 6, 8 and 10.
    std::size_t read;  // bulk reads: slots 0 and 1, two opening replies, token and data per block
    std::size_t length;
    // A template whose {} takes the playlist's number, known only once the device is seeded. In
    // the last case the total is two full blocks and 10 bytes: 32768 + 10 = 32778.
    std::string error;
  } cases[] = {
      {"block 0", 6, 100,
       "download_file: block 1/3 of file {} on memUnit 0 came short: got 100 of 16384 bytes"},
      {"middle block", 8, 16383,
       "download_file: block 2/3 of file {} on memUnit 0 came short: got 16383 of 16384 bytes"},
      {"last block", 10, 10,
       "playlist file {} on memUnit 0 came short: got 32778 of 36012 bytes; not rewritten"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SimDevice device;
    const std::uint32_t playlist = device.player.add_playlist(0, "Mix", document);
    const SimFile before = *device.player.file(0, playlist);
    // Set after seeding and before the edit, whose reads the case numbers count.
    device.player.truncate_reply(c.read, c.length);

    const Status added =
        add_song_to_playlist(device.transport, 5, 0, playlist, 0, {0, 0, 0}, device.sleeper, clock);

    ASSERT_FALSE(added.ok());
    // The template is picked at run time, so fmt cannot check it while compiling and needs
    // fmt::runtime.
    EXPECT_EQ(added.error(), CoreError::device(fmt::format(fmt::runtime(c.error), playlist)));
    EXPECT_FALSE(wrote_anything(device));
    EXPECT_EQ(device.player.file(0, playlist)->record, before.record);
    EXPECT_EQ(device.player.file(0, playlist)->data, before.data);
  }
}

TEST_F(PlaylistEdits, RenumberNamesTheNewNumberInEveryPlaceAndKeepsTheFlags) {
  // The old number stands twice, once with the flag and once without, between entries that must
  // not move. Both are expected to change, each keeping its own flag.
  const std::uint32_t playlist =
      add_playlist(sim.player, 1, {entry(9), entry(0x4005, 1), entry(7), entry(0x4005)});

  const Result<std::size_t> changed =
      renumber_playlist_entries(sim.transport, playlist, 1, 0x4005, 0x4010, sim.sleeper, clock);

  ASSERT_TRUE(changed.ok()) << changed.error().display();
  EXPECT_EQ(*changed, 2u);
  EXPECT_EQ(stored_entries(sim, 1, playlist),
            (std::vector<FidlEntry>{entry(9), entry(0x4010, 1), entry(7), entry(0x4010)}));
  EXPECT_EQ(parse_rio_file(sim.player.file(1, playlist)->record)->mod_date, kNow);

  // Nothing names the number: nothing is written.
  sim.player.clear_wire_log();
  // The first call replaced each 0x4005, so the same old number now matches nothing.
  const Result<std::size_t> none =
      renumber_playlist_entries(sim.transport, playlist, 1, 0x4005, 0x4011, sim.sleeper, clock);
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(*none, 0u);
  EXPECT_FALSE(wrote_anything(sim));
}

}  // namespace
}  // namespace vexan::core::playlist
