/*
 * Exercises the rewrite of a stored song through rename_song_title and repair_song_encoding on a
 * simulated player. The first half builds the exact list of USB calls each exchange should make,
 * and uses it with injected faults to pin the order of download, overwrite, read-back, new copy
 * and delete. The second half compares raw text fields before and after, to show which bytes a
 * rename or a repair may change. Songs sit in slot 0 in the tests that count calls, since each
 * slot searched adds two calls.
 */
#include "core/rename/overwrite_with_fallback.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/device/slots.h"
#include "core/protocol/block_crc.h"
#include "core/protocol/byte_order.h"
#include "core/protocol/device_string.h"
#include "core/protocol/file_record.h"
#include "core/rename/rename_song.h"
#include "testing/byte_pattern.h"
#include "testing/log_capture.h"
#include "testing/real_titles.h"
#include "testing/sim_device.h"

namespace vexan::core::rename {
namespace {

using testing::LogCapture;
using testing::LogRecord;
using testing::SimDevice;
using testing::SimFileInfo;
using Lines = std::vector<std::string>;

constexpr const char* kTarget = "vexan_core::api::rename";
constexpr std::uint32_t kNow = 1'800'000'000;
// The second block carries 20000 - 16384 = 3616 bytes, so the padding of a short last block is
// exercised too.
constexpr std::size_t kSongSize = 20'000;  // two blocks

const Clock& now_clock() {
  // Static, because the function hands out a reference that must outlive the call.
  static const testing::FixedClock clock = testing::FixedClock::at_unix_seconds(kNow);
  return clock;
}

void append(Lines& lines, const Lines& more) {
  lines.insert(lines.end(), more.begin(), more.end());
}

// Two calls for each slot, both ends included: slots 0 to 0 give two lines. The counter is wider
// than the bounds, so a `last` of 65535 would still end the loop.
Lines slot_reads(std::uint8_t unit, std::uint16_t first, std::uint16_t last) {
  Lines lines;
  for (std::uint32_t slot = first; slot <= last; ++slot) {
    append(lines, {fmt::format("control_in 0x69 {} {}", unit, slot), "bulk_in 2048"});
  }
  return lines;
}

// The download of a song found in `slot` (after reading the slots before it).
Lines download_lines(std::uint8_t unit, std::uint16_t slot, std::size_t blocks) {
  Lines lines = slot_reads(unit, 0, slot);
  append(lines,
         {fmt::format("control_in 0x70 {} 0", unit), "bulk_in 64", "bulk_out 2048", "bulk_in 64"});
  // Each block takes three calls, and one more token without a reply closes the transfer. Two
  // blocks found in slot 0 make 2 + 4 + 6 + 1 = 13 calls.
  for (std::size_t i = 0; i < blocks; ++i) {
    append(lines, {"bulk_out CRIODATA 00000000", "bulk_in 64", "bulk_in 16384"});
  }
  lines.push_back("bulk_out CRIODATA 00000000");
  return lines;
}

// Serves both kinds of write: request 0x88 with the file's number as index, and 0x6c with index 0
// for a new file. Two blocks make 3 + 6 + 4 = 13 calls.
Lines write_lines(std::uint8_t request, std::uint8_t unit, std::uint32_t index, ByteView data) {
  Lines lines = {fmt::format("control_in 0x{:x} {} {}", request, unit, index), "bulk_in 64",
                 "bulk_in 64"};
  for (std::size_t offset = 0; offset < data.size(); offset += kBlockSize) {
    // A short last block is sent at full size with zeros behind the data, and the checksum covers
    // those zeros as well. For 20000 bytes the second block has 3616 bytes of song and 12768
    // zeros.
    Bytes block(kBlockSize, 0);
    const std::size_t length = std::min(kBlockSize, data.size() - offset);
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(offset), length, block.begin());
    append(lines, {fmt::format("bulk_out CRIODATA {:08x}", block_crc(block)), "bulk_out 16384",
                   "bulk_in 64"});
  }
  // The record follows the last data block, and the closing request comes after its reply.
  append(lines, {"bulk_out CRIOINFO", "bulk_out 2048", "bulk_in 64", "control_in 0x60 0 0"});
  return lines;
}

// These lines do not show which file goes, so the tests look at the player's file list for that.
Lines delete_lines(std::uint8_t unit) {
  return {fmt::format("control_in 0x78 {} 0", unit), "bulk_in 64", "bulk_out 2048", "bulk_in 64"};
}

class SafeRewrite : public ::testing::Test {
 protected:
  // A song in slot 0 of unit 1, so every record search starts by finding it.
  std::uint32_t seed(std::string title = "Old", std::uint32_t bits = 0) {
    SimFileInfo info{.name = "D:\\old.mp3",
                     .title = std::move(title),
                     .artist = "Artist",
                     .mod_date = 1'000,
                     .bits = bits,
                     .slot = 0};
    return sim_.player.add_file(1, info, data_);
  }

  RioFile stored(std::uint32_t file_no) const {
    const auto file = sim_.player.file(1, file_no);
    // A missing file gives an empty record, so a check on its title fails with a message instead
    // of reading through an empty optional.
    return file ? parse_rio_file(file->record).value() : RioFile{};
  }

  Result<Rewritten> rename(std::uint32_t file_no, const std::string& title,
                           const Clock& clock = now_clock()) {
    // Cleared so that the wire log begins with the rename's own first call and can be compared as
    // a whole.
    sim_.player.clear_wire_log();
    return rename_song_title(sim_.transport, 1, file_no, title, sim_.sleeper, clock);
  }

  SimDevice sim_;
  const Bytes data_ = testing::byte_pattern(kSongSize);
};

TEST_F(SafeRewrite, VerifiedOverwriteKeepsTheNumberAndReadsTheRecordBackOnce) {
  const std::uint32_t file_no = seed();
  const LogCapture logs;

  ASSERT_TRUE(rename(file_no, "New").ok());

  // The whole conversation is compared, so an extra read or a second write would fail the test.
  // The read-back is one slot long because the song is in slot 0.
  Lines expected = download_lines(1, 0, 2);
  append(expected, write_lines(0x88, 1, file_no, data_));
  append(expected, slot_reads(1, 0, 0));
  EXPECT_EQ(sim_.wire(), expected);
  ASSERT_EQ(sim_.player.files(1).size(), 1u);
  const RioFile record = stored(file_no);
  EXPECT_EQ(record.title, "New");
  EXPECT_EQ(record.artist, "Artist");
  EXPECT_EQ(record.mod_date, kNow);
  EXPECT_EQ(sim_.player.file(1, file_no)->data, data_);

  const std::vector<LogRecord> expected_logs = {
      {kTarget, spdlog::level::info,
       fmt::format("rename_song_title: start mem_unit=1 file_no={} new_title=New", file_no)},
      {kTarget, spdlog::level::info,
       "rename_song_title: downloaded, original title=Old name=D:\\old.mp3 size=20000 "
       "data_len=20000"},
      {kTarget, spdlog::level::info,
       "rename_song_title: parsed.title set to New, parsed.name=D:\\old.mp3"},
      {kTarget, spdlog::level::info,
       fmt::format("overwrite_with_fallback: mem_unit=1 file_no={} new title=New new mod_date={}",
                   file_no, kNow)},
      {kTarget, spdlog::level::info, "overwrite_with_fallback: overwrite_file returned Ok"},
      {kTarget, spdlog::level::info,
       fmt::format("verify_title_updated: file_no={} expected_title=New actual_title=New "
                   "title_ok=true bits=0x110 bit0_cleared=true -> updated=true",
                   file_no)},
      {kTarget, spdlog::level::info, "overwrite_with_fallback: verified, title updated to New"}};
  // Equality of the full list also fixes the order of the lines and rules out additional ones
  // under this target. The flags read back as 0x110 although the song was seeded with 0, and bit 0
  // is clear in both.
  EXPECT_EQ(logs.records(kTarget), expected_logs);
}

TEST_F(SafeRewrite, FirmwareThatKeepsTheOldTitleGetsANewCopyThatPlaylistsFollowBeforeTheOldGoes) {
  const std::uint32_t file_no = seed();
  // The overwrite is answered as done but the title stays "Old", so only the read-back can notice.
  sim_.player.set_ignore_overwrite_title(true);
  const LogCapture logs;

  ASSERT_TRUE(rename(file_no, "New").ok());

  Lines expected = download_lines(1, 0, 2);
  append(expected, write_lines(0x88, 1, file_no, data_));
  append(expected, slot_reads(1, 0, 0));  // read-back: still "Old"
  // Room for one more file: the last slot is free, and so are enough bytes.
  append(expected,
         {"control_in 0x69 1 3000", "bulk_in 2048", "control_in 0x68 1 0", "bulk_in 256"});
  append(expected, write_lines(0x6c, 1, 0, data_));  // the new copy, into slot 1
  // Slot 0 holds the old file and slot 1 the new copy; slots 2 to 201 are the 200 empty ones.
  append(expected, slot_reads(1, 0, 201));           // its number: 200 empty slots end the scan
  append(expected, slot_reads(1, 1, 201));  // playlists naming the old number: the song's unit
  // Unit 0 holds nothing, so its 200 empty slots are 1 to 200, one fewer than on the song's unit,
  // where slot 1 is taken by the new copy.
  append(expected, slot_reads(0, 1, 200));  // and the other one
  append(expected, delete_lines(1));        // the old number goes last
  EXPECT_EQ(sim_.wire(), expected);

  const auto files = sim_.player.files(1);
  ASSERT_EQ(files.size(), 1u);
  const std::uint32_t new_no = files[0].file_no;
  EXPECT_NE(new_no, file_no);
  EXPECT_EQ(files[0].data, data_);
  EXPECT_EQ(stored(new_no).title, "New");
  EXPECT_EQ(stored(new_no).artist, "Artist");

  const auto records = logs.records(kTarget);
  // Looks for one exact line anywhere in the log, without regard to the lines around it.
  const auto has = [&](spdlog::level::level_enum level, const std::string& text) {
    return std::ranges::find(records, LogRecord{kTarget, level, text}) != records.end();
  };
  EXPECT_TRUE(has(spdlog::level::warn,
                  "overwrite_with_fallback: overwrite returned Ok but title NOT updated (SD card "
                  "firmware bug), falling back to delete + upload"));
  EXPECT_TRUE(has(spdlog::level::info,
                  fmt::format("overwrite_with_fallback: upload + delete succeeded, old file_no={} "
                              "-> new file_no={}",
                              file_no, new_no)));
}

TEST_F(SafeRewrite, AFailedReadBackTakesTheFallbackAndOnlyLogsItsError) {
  const std::uint32_t file_no = seed();
  sim_.player.clear_wire_log();
  // The download and the overwrite of a two-block song in slot 0 make 26 calls; every attempt
  // of the read-back's first slot read fails.
  sim_.player.fail_call(27, CoreError::usb("LIBUSB_ERROR_IO"), 4);
  const LogCapture logs;

  ASSERT_TRUE(rename_song_title(sim_.transport, 1, file_no, "New", sim_.sleeper, now_clock()).ok());

  const auto files = sim_.player.files(1);
  ASSERT_EQ(files.size(), 1u);
  // The new number shows that the song was stored again, although the overwrite itself had gone
  // through.
  EXPECT_NE(files[0].file_no, file_no);
  EXPECT_EQ(stored(files[0].file_no).title, "New");
  const auto records = logs.records(kTarget);
  EXPECT_NE(std::ranges::find(
                records, LogRecord{kTarget, spdlog::level::warn,
                                   "overwrite_with_fallback: verify failed (USB transport "
                                   "error: LIBUSB_ERROR_IO), falling back to delete + upload"}),
            records.end());
}

TEST_F(SafeRewrite, AFailedUploadKeepsTheOriginalAndReturnsTheUploadsError) {
  const std::uint32_t file_no = seed();
  sim_.player.set_ignore_overwrite_title(true);
  // Only the request for a new file is answered with a bad status. The overwrite uses 0x88 and
  // still passes, so the failure falls inside the fallback.
  sim_.player.inject_status(0x6C, Bytes(12, 0), 10);

  const Result<Rewritten> status = rename(file_no, "New");

  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().kind(), CoreError::Kind::Device);
  EXPECT_EQ(sim_.wire().back(), "bulk_out CRIOABRT");
  // 0x78 is the delete request; none may appear once the upload has failed.
  for (const std::string& line : sim_.wire()) EXPECT_NE(line.rfind("control_in 0x78", 0), 0u);
  ASSERT_EQ(sim_.player.files(1).size(), 1u);
  EXPECT_EQ(sim_.player.file(1, file_no)->data, data_);
}

// The old file shares the new copy's size and date once the overwrite wrote them; the copy is
// told apart by its record and its number, and the old file is deleted only after that.
TEST_F(SafeRewrite, ANewCopyIsNeverTakenForTheOldFile) {
  SimFileInfo info{.name = "D:\\old.mp3", .title = "Old", .file_no = 50, .slot = 0};
  sim_.player.add_file(1, info, data_);
  // The copy gets number 2, below the old file's 50, so a search that took the highest number for
  // the newest file would pick the wrong one, and the old song would survive in place of the copy.
  sim_.player.set_next_file_no(1, 2);
  sim_.player.set_ignore_overwrite_title(true);

  const Result<Rewritten> status = rename(50, "New");

  ASSERT_TRUE(status.ok()) << status.error().display();
  EXPECT_EQ(status->new_file_no, 2u);
  EXPECT_FALSE(sim_.player.file(1, 50).has_value());
  ASSERT_TRUE(sim_.player.file(1, 2).has_value());
  EXPECT_EQ(stored(2).title, "New");
  EXPECT_EQ(sim_.player.file(1, 2)->data, data_);
}

// The player stores 64 of the 70 characters, the read-back compares them with all 70 and finds a
// difference, and the fallback runs. The rename still succeeds, with the cut title under a new
// number.
TEST_F(SafeRewrite, ATitleLongerThanTheFieldIsCutAndAlwaysTakesTheFallback) {
  const std::uint32_t file_no = seed();
  const std::string long_title(70, 'x');

  ASSERT_TRUE(rename(file_no, long_title).ok());

  const auto files = sim_.player.files(1);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(files[0].file_no, file_no);
  EXPECT_EQ(stored(files[0].file_no).title, std::string(64, 'x'));
}

TEST_F(SafeRewrite, AClockBefore1970GivesTheOldDatePlusOne) {
  const std::uint32_t file_no = seed();
  // The seeded date is 1000, so 1001 is expected below. The record is looked up under the old
  // number, which also shows that the overwrite was enough.
  const testing::FixedClock before = testing::FixedClock::at_unix_seconds(-5);

  ASSERT_TRUE(rename(file_no, "New", before).ok());
  EXPECT_EQ(stored(file_no).mod_date, 1'001u);
}

TEST_F(SafeRewrite, AShortDownloadIsNeverWrittenBack) {
  // The record claims 40000 bytes while the player holds 20000. Those fill two blocks, so the
  // download brings 2 * 16384 = 32768 bytes and the length check refuses it.
  SimFileInfo info{.title = "Old", .slot = 0, .record_size = 40'000};
  const std::uint32_t file_no = sim_.player.add_file(1, info, data_);

  const Result<Rewritten> status = rename(file_no, "New");

  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().display(),
            fmt::format("device error: song {} on memUnit 1 came short: got 32768 of 40000 "
                        "bytes; not rewritten",
                        file_no));
  // Neither an overwrite nor a new file may be started, since both would store the incomplete
  // data.
  for (const std::string& line : sim_.wire()) {
    EXPECT_NE(line.rfind("control_in 0x88", 0), 0u);
    EXPECT_NE(line.rfind("control_in 0x6c", 0), 0u);
  }
  EXPECT_EQ(sim_.player.file(1, file_no)->data, data_);
}

// Data is appended block by block: a short block before the last would shift every later
// byte of the song, and the short last one leaves it cut. Neither is ever written back.
TEST_F(SafeRewrite, AShortBlockAnywhereFailsTheDownloadAndLeavesTheSongAsItWas) {
  const Bytes song = testing::byte_pattern(40'000);  // three blocks
  // Reads 1 to 3 are the slot and the two replies, then each block takes a token and its data:
  // block data are reads 5, 7 and 9. The last block should bring 40000 - 32768 = 7232 bytes; with
  // 7000 the total is 39768.
  const struct {
    const char* name;
    std::size_t read;  // bulk reads: slot 0, two opening replies, then token and data per block
    std::size_t length;
    const char* error;
    bool aborted;
  } cases[] = {
      {"block 0", 5, 16'000,
       "device error: download_file: block 1/3 of file {} on memUnit 1 came short: got 16000 of "
       "16384 bytes",
       true},
      {"middle block", 7, 16'000,
       "device error: download_file: block 2/3 of file {} on memUnit 1 came short: got 16000 of "
       "16384 bytes",
       true},
      {"last block", 9, 7'000,
       "device error: song {} on memUnit 1 came short: got 39768 of 40000 bytes; not rewritten",
       false},
  };
  for (const auto& c : cases) {
    SimDevice sim;
    const std::uint32_t file_no =
        sim.player.add_file(1, SimFileInfo{.title = "Old", .slot = 0}, song);
    const Bytes record = sim.player.file(1, file_no)->record;
    sim.player.truncate_reply(c.read, c.length);

    const Result<Rewritten> status =
        rename_song_title(sim.transport, 1, file_no, "New", sim.sleeper, now_clock());

    ASSERT_FALSE(status.ok()) << c.name;
    // The format text comes from the table at run time, so it has to be marked for fmt, which
    // otherwise checks formats while compiling.
    EXPECT_EQ(status.error().display(), fmt::format(fmt::runtime(c.error), file_no)) << c.name;
    for (const std::string& line : sim.wire()) {
      EXPECT_NE(line.rfind("control_in 0x88", 0), 0u) << c.name;
      EXPECT_NE(line.rfind("control_in 0x6c", 0), 0u) << c.name;
    }
    // Checks both directions: a short block before the last stops the transfer with an abort,
    // while a short last block lets the download finish and is refused afterwards by its length.
    EXPECT_EQ(sim.wire().back() == "bulk_out CRIOABRT", c.aborted) << c.name;
    ASSERT_EQ(sim.player.files(1).size(), 1u) << c.name;
    EXPECT_EQ(sim.player.file(1, file_no)->data, song) << c.name;
    EXPECT_EQ(sim.player.file(1, file_no)->record, record) << c.name;
  }
}

TEST_F(SafeRewrite, AMissingSongFailsWithTheDownloadsTextAndChangesNothing) {
  seed();
  const Result<Rewritten> status = rename(99, "New");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().display(),
            "device error: download_file: file 99 not found on memUnit 1 (slot iteration hit "
            "empty slot)");
  // The song is looked for after the exchange is open to the player, so the failure has to end
  // with an abort, and the seeded song must still be there.
  EXPECT_EQ(sim_.wire().back(), "bulk_out CRIOABRT");
  EXPECT_EQ(sim_.player.files(1).size(), 1u);
}

TEST_F(SafeRewrite, RepairClearsBitZeroAndRewritesAnUnmarkedSongToo) {
  // Each value gets its own device, so the second run cannot profit from what the first one
  // stored.
  for (const std::uint32_t bits : {0x1u, 0x0u}) {
    SimDevice sim;
    SimFileInfo info{.title = "歌", .bits = bits, .slot = 0};
    const std::uint32_t file_no = sim.player.add_file(0, info, data_);
    const LogCapture logs;

    ASSERT_TRUE(repair_song_encoding(sim.transport, 0, file_no, sim.sleeper, now_clock()).ok());

    const RioFile record = parse_rio_file(sim.player.file(0, file_no)->record).value();
    // The log names the flags the repair asks for, 0x0, while the record then holds 0x110. What
    // counts for the check is that bit 0 is clear.
    EXPECT_EQ(record.bits, 0x110u) << bits;
    EXPECT_EQ(record.title, "歌");
    EXPECT_EQ(record.mod_date, kNow);
    EXPECT_EQ(logs.records(kTarget).front().message,
              fmt::format("repair_song_encoding: mem_unit=0 file_no={} title=歌 bits 0x{:x} -> "
                          "0x0 (bit0 cleared)",
                          file_no, bits));
  }
}

// Correct accented texts are read back as stored, so a rename or a repair writes the same bytes
// again instead of a GBK misreading of them.
TEST(AccentedTexts, RenameAndRepairStoreTheSameBytesAgain) {
  // The last text is written as two literals because a hex escape takes every hex digit that
  // follows: the "ad" after \xA9 would be read as part of the number.
  const std::string texts[] = {"Bj\xC3\xB6rk", "Pok\xC3\xA9mon Theme", "Se\xC3\xB1orita",
                               "Sin\xC3\xA9"
                               "ad O'Connor"};
  const auto slot = [](const Bytes& record, std::size_t offset) {
    return Bytes(record.begin() + static_cast<std::ptrdiff_t>(offset),
                 record.begin() + static_cast<std::ptrdiff_t>(offset + 64));
  };
  for (const std::string& text : texts) {
    SimDevice sim;
    // The renamed song has the accented text in the fields a rename leaves alone; the repaired one
    // has it in its title too and is marked with bit 0.
    const std::uint32_t renamed = sim.player.add_file(
        0, SimFileInfo{.title = "t", .artist = text, .album = text}, Bytes(10, 1));
    const std::uint32_t repaired =
        sim.player.add_file(0, SimFileInfo{.title = text, .artist = text, .bits = 1}, Bytes(10, 2));
    const Bytes renamed_before = sim.player.file(0, renamed)->record;
    const Bytes repaired_before = sim.player.file(0, repaired)->record;

    ASSERT_TRUE(rename_song_title(sim.transport, 0, renamed, "New", sim.sleeper, now_clock()).ok());
    ASSERT_TRUE(repair_song_encoding(sim.transport, 0, repaired, sim.sleeper, now_clock()).ok());

    const Bytes renamed_after = sim.player.file(0, renamed)->record;
    const Bytes repaired_after = sim.player.file(0, repaired)->record;
    // The title is left out here, as it is the one text the rename is meant to change.
    for (const std::size_t offset : {file_record::kArtist, file_record::kAlbum}) {
      EXPECT_EQ(slot(renamed_after, offset), slot(renamed_before, offset)) << text;
    }
    for (const std::size_t offset : {file_record::kTitle, file_record::kArtist}) {
      EXPECT_EQ(slot(repaired_after, offset), slot(repaired_before, offset)) << text;
    }
  }
}

// Copies a whole 64-byte text field, so a comparison also covers the bytes behind the end of the
// text. The record must reach at least 64 bytes past `offset`.
Bytes text_slot(const Bytes& record, std::size_t offset) {
  return Bytes(record.begin() + static_cast<std::ptrdiff_t>(offset),
               record.begin() + static_cast<std::ptrdiff_t>(offset + 64));
}

// Real titles, three to a song as title, artist and album, stored in the form `stored_form`
// gives them: listed as the titles, renamed to another title of the table in place (no new
// copy) with the other fields stored again byte for byte, and repaired to the titles in UTF-8.
void expect_listed_renamed_and_repaired(std::span<const std::string_view> titles,
                                        std::string (*stored_form)(std::string_view)) {
  const std::size_t n = titles.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::string title(titles[i]);
    // The index wraps at the end: with five titles, the song at index 4 takes its artist from 0,
    // its album from 1 and its new title from 2. A table needs at least four titles for the new
    // one to come from another entry than the song's own three. An empty table checks nothing.
    const std::string artist(titles[(i + 1) % n]);
    const std::string album(titles[(i + 2) % n]);
    const std::string renamed_to(titles[(i + 3) % n]);
    SimDevice sim;
    const std::uint32_t file_no =
        sim.player.add_file(0,
                            SimFileInfo{.name = "D:\\" + stored_form(album) + ".mp3",
                                        .title = stored_form(title),
                                        .artist = stored_form(artist),
                                        .album = stored_form(album)},
                            Bytes(10, 1));
    const Bytes before = sim.player.file(0, file_no)->record;

    // Listed before anything is written, so this tests the reading of the stored form alone.
    const auto listed = list_files(sim.transport, 0, sim.sleeper);
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front().name, "D:\\" + album + ".mp3");
    EXPECT_EQ(listed->front().title, title);
    EXPECT_EQ(listed->front().artist, artist);
    EXPECT_EQ(listed->front().album, album);

    const Result<Rewritten> renamed =
        rename_song_title(sim.transport, 0, file_no, renamed_to, sim.sleeper, now_clock());
    ASSERT_TRUE(renamed.ok()) << title;
    // No new number means that the read-back gave exactly the new title. Had the fresh UTF-8 been
    // misread, the check would have failed and the song would have been stored as a new file.
    EXPECT_EQ(renamed->new_file_no, std::nullopt) << renamed_to;
    const Bytes after_rename = sim.player.file(0, file_no)->record;
    EXPECT_EQ(parse_rio_file(after_rename)->title, renamed_to);
    for (const std::size_t offset :
         {file_record::kName, file_record::kArtist, file_record::kAlbum}) {
      EXPECT_EQ(text_slot(after_rename, offset), text_slot(before, offset)) << title;
    }

    ASSERT_TRUE(repair_song_encoding(sim.transport, 0, file_no, sim.sleeper, now_clock()).ok());
    const Bytes after_repair = sim.player.file(0, file_no)->record;
    // Builds the field as expected after a repair: UTF-8 bytes, cut at the field's size, with
    // zeros behind them. A leftover of a longer old text would show up as a difference.
    const auto utf8_slot = [](std::string_view text) {
      Bytes slot(kTextSlotSize, 0);
      std::copy_n(text.begin(), std::min(text.size(), kTextSlotSize), slot.begin());
      return slot;
    };
    EXPECT_EQ(text_slot(after_repair, file_record::kName), utf8_slot("D:\\" + album + ".mp3"));
    // The repair works on the song as the rename left it, so the title expected here is the new
    // one.
    EXPECT_EQ(text_slot(after_repair, file_record::kTitle), utf8_slot(renamed_to));
    EXPECT_EQ(text_slot(after_repair, file_record::kArtist), utf8_slot(artist)) << title;
    EXPECT_EQ(text_slot(after_repair, file_record::kAlbum), utf8_slot(album)) << title;
  }
}

std::string as_written(std::string_view text) {
  return std::string(text);
}

// Each GBK byte becomes a character of its own: 0xD6 is stored as C3 96. Bytes from 0x80 up
// therefore take twice the room.
std::string gbk_as_its_bytes_in_utf8(std::string_view text) {
  return vexan::testing::bytes_as_latin1_utf8(vexan::testing::gbk_bytes(text));
}

std::string as_gbk(std::string_view text) {
  return vexan::testing::gbk_bytes(text);
}

// Latin titles as this system writes them (UTF-8) are read as themselves, so a repair changes
// no byte of them.
TEST(AccentedTexts, RealTitlesSurviveListingRenameAndRepair) {
  for (const auto table : vexan::testing::kLatinTitleTables) {
    expect_listed_renamed_and_repaired(table, as_written);
  }
}

// Chinese titles stored in GBK, or as the UTF-8 of their GBK bytes read one by one, are read
// as Chinese, and a repair stores them so in UTF-8.
TEST(ChineseTexts, RealTitlesSurviveListingRenameAndRepair) {
  // Each table is run once for each stored form, on fresh devices.
  for (const auto table : vexan::testing::kChineseTitleTables) {
    expect_listed_renamed_and_repaired(table, as_gbk);
    expect_listed_renamed_and_repaired(table, gbk_as_its_bytes_in_utf8);
  }
}

// Whatever the reading makes of a stored text, a rename writes it back as the player held it:
// here Latin-1 bytes, GBK bytes, and bytes that are neither.
TEST(StoredTexts, ARenameStoresTheFieldsItDoesNotChangeAsTheyWere) {
  SimDevice sim;
  // The album is in GBK, while name and artist hold 0xF6 followed by "r", which is no valid UTF-8
  // but would also fit the pattern of a GBK pair. The test does not ask how that is read, only
  // that the bytes stay.
  const std::string gbk = vexan::testing::gbk_bytes("东风破");
  const std::uint32_t file_no = sim.player.add_file(
      0,
      SimFileInfo{.name = "D:\\Bj\xF6rk.mp3", .title = "Old", .artist = "Bj\xF6rk", .album = gbk},
      Bytes(10, 1));
  const Bytes before = sim.player.file(0, file_no)->record;

  ASSERT_TRUE(rename_song_title(sim.transport, 0, file_no, "New", sim.sleeper, now_clock()).ok());

  const Bytes after = sim.player.file(0, file_no)->record;
  for (const std::size_t offset : {file_record::kName, file_record::kArtist, file_record::kAlbum}) {
    EXPECT_EQ(text_slot(after, offset), text_slot(before, offset)) << offset;
  }
  EXPECT_EQ(parse_rio_file(after)->title, "New");
}

// A repair changes exactly the texts whose reading differs from their bytes, and stores those
// as read, in UTF-8.
TEST(StoredTexts, ARepairRewritesOnlyTheTextsItReadsDifferently) {
  SimDevice sim;
  const std::string gbk = vexan::testing::gbk_bytes("告白气球");
  const std::string mojibake =
      vexan::testing::bytes_as_latin1_utf8(vexan::testing::gbk_bytes("东风破"));
  // Title and album are stored in forms that read as other bytes than they hold; name and artist
  // are already what they read as. One repair thus has to rewrite two texts and leave two alone.
  const std::uint32_t file_no = sim.player.add_file(0,
                                                    SimFileInfo{.name = "D:\\a.mp3",
                                                                .title = gbk,
                                                                .artist = "Bj\xC3\xB6rk",
                                                                .album = mojibake,
                                                                .bits = 1},
                                                    Bytes(10, 1));
  const Bytes before = sim.player.file(0, file_no)->record;

  ASSERT_TRUE(repair_song_encoding(sim.transport, 0, file_no, sim.sleeper, now_clock()).ok());

  const Bytes after = sim.player.file(0, file_no)->record;
  const auto slot_text = [&](std::size_t offset) {
    const Bytes slot = text_slot(after, offset);
    // The text ends at the first zero; a field without one would be taken whole.
    return std::string(slot.begin(), std::ranges::find(slot, std::uint8_t{0}));
  };
  EXPECT_EQ(slot_text(file_record::kTitle), "告白气球");
  EXPECT_EQ(slot_text(file_record::kAlbum), "东风破");
  for (const std::size_t offset : {file_record::kName, file_record::kArtist}) {
    EXPECT_EQ(text_slot(after, offset), text_slot(before, offset)) << offset;
  }
}

TEST(VerifyTitleUpdated, AMissingRecordIsADeviceError) {
  SimDevice sim;
  // The unit is empty, so the search ends without a record. That must be told apart from `false`,
  // which means that a record was read and did not match.
  const Result<bool> updated = verify_title_updated(sim.transport, 0, 7, "x", sim.sleeper);
  ASSERT_FALSE(updated.ok());
  EXPECT_EQ(updated.error().display(),
            "device error: verify_title_updated: file 7 not found on "
            "memUnit 0");
}

}  // namespace
}  // namespace vexan::core::rename
