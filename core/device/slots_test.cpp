/*
 * Runs the slot functions against a simulated player that logs its traffic, so a test can check
 * both the answer and the exact requests behind it. Each test builds its own SimDevice, places
 * files in chosen slots, calls the function and compares the wire log with the lines slot_reads
 * spells out. Where an earlier step would add traffic, the log is cleared or switched off first.
 * The later tests cover the room check and the search after an upload, including the lines it
 * logs.
 */
#include "core/device/slots.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/device/download.h"
#include "core/device/upload.h"
#include "testing/byte_pattern.h"
#include "testing/log_capture.h"
#include "testing/sim_device.h"

namespace vexan::core {
namespace {

using testing::LogCapture;
using testing::LogRecord;
using testing::SimDevice;
using testing::SimFileInfo;

// Captured log lines are filtered by this logger name before they are compared.
constexpr const char* kTarget = "vexan_core::api::device";

// The title follows the number, so file 77 is titled "song 77"; the remaining fields keep the
// simulator's defaults.
SimFileInfo at_slot(std::uint16_t slot, std::uint32_t file_no) {
  SimFileInfo info;
  info.slot = slot;
  info.file_no = file_no;
  info.title = "song " + std::to_string(file_no);
  return info;
}

// The wire of reading slots first..last, one request and one record read each.
std::vector<std::string> slot_reads(int unit, int first, int last) {
  // For unit 0 and slot 3000 alone this gives "control_in 0x69 0 3000" and then "bulk_in 2048".
  std::vector<std::string> lines;
  for (int slot = first; slot <= last; ++slot) {
    lines.push_back("control_in 0x69 " + std::to_string(unit) + " " + std::to_string(slot));
    lines.push_back("bulk_in 2048");
  }
  return lines;
}

// Comparing the numbers alone checks both which files came back and in what order.
std::vector<std::uint32_t> numbers(const std::vector<RioFile>& files) {
  std::vector<std::uint32_t> result;
  for (const RioFile& file : files) result.push_back(file.file_no);
  return result;
}

TEST(GetMemInfo, ReadsTheRecordWithUsedAndFreeFollowingTheFiles) {
  SimDevice sim;
  // One file of 1000 bytes in a unit of 1'000'000 leaves 999'000 free.
  sim.player.set_memory_size(1, 1'000'000);
  sim.player.add_file(1, {}, Bytes(1000, 0xAA));

  const Result<RioMem> mem = get_mem_info(sim.transport, 1, sim.sleeper);

  ASSERT_TRUE(mem.ok()) << mem.error().display();
  EXPECT_EQ(mem->total, 1'000'000u);
  EXPECT_EQ(mem->used, 1000u);
  EXPECT_EQ(mem->free, 999'000u);
  // The whole exchange is one request and one read; no slot is looked at.
  EXPECT_EQ(sim.wire(), (std::vector<std::string>{"control_in 0x68 1 0", "bulk_in 256"}));
}

TEST(GetMemInfo, AbsentCardReportsTotalZero) {
  SimDevice sim;
  sim.player.remove_sd_card();
  const Result<RioMem> mem = get_mem_info(sim.transport, 1, sim.sleeper);
  // The reply itself is well formed, so the call succeeds and only present() tells that the card
  // is missing.
  ASSERT_TRUE(mem.ok());
  EXPECT_FALSE(mem->present());
}

TEST(GetMemInfo, ShortRecordIsAParseError) {
  SimDevice sim;
  // 1 stands for the next bulk reply, which is cut to 64 of its 256 bytes.
  sim.player.truncate_reply(1, 64);
  const Result<RioMem> mem = get_mem_info(sim.transport, 0, sim.sleeper);
  ASSERT_FALSE(mem.ok());
  EXPECT_EQ(mem.error().display(),
            "parse error: parse_rio_mem: buffer too short (got 64, need 256)");
}

TEST(GetPresentMemInfo, AnAbsentUnitIsADeviceErrorThatNamesIt) {
  SimDevice sim;
  // The same call succeeds while the card is in, so the later error comes from its removal.
  ASSERT_TRUE(get_present_mem_info(sim.transport, 1, sim.sleeper).ok());
  sim.player.remove_sd_card();
  const auto absent = get_present_mem_info(sim.transport, 1, sim.sleeper);
  ASSERT_FALSE(absent.ok());
  EXPECT_EQ(absent.error().display(), "device error: 内存单元 1 不存在（SD 卡未插入？）");
  // The hint about a missing card belongs to unit 1 only.
  EXPECT_EQ(unit_absent_error(2).display(), "device error: 内存单元 2 不存在");
}

TEST(ReadSlot, EmptyFilledAndShortSlots) {
  SimDevice sim;
  sim.player.add_file(0, at_slot(4, 77), Bytes(10, 1));

  const auto empty = read_slot(sim.transport, 0, 3, sim.sleeper);
  ASSERT_TRUE(empty.ok());
  EXPECT_FALSE(empty->has_value());

  const auto filled = read_slot(sim.transport, 0, 4, sim.sleeper);
  ASSERT_TRUE(filled.ok());
  ASSERT_TRUE(filled->has_value());
  EXPECT_EQ((*filled)->file_no, 77u);
  EXPECT_EQ((*filled)->size, 10u);
  EXPECT_EQ((*filled)->title, "song 77");

  // 2047 is one byte below a full record, the longest reply that must still fail. read_slot does
  // no length check of its own, so the message is the parser's.
  sim.player.truncate_reply(1, 2047);
  const auto short_reply = read_slot(sim.transport, 0, 4, sim.sleeper);
  ASSERT_FALSE(short_reply.ok());
  EXPECT_EQ(short_reply.error().display(),
            "parse error: parse_rio_file: buffer too short (got 2047, need 2048)");
}

TEST(ListFiles, EmptyUnitReadsSlotsOneTo200) {
  SimDevice sim;
  const auto files = list_files(sim.transport, 0, sim.sleeper);
  ASSERT_TRUE(files.ok());
  EXPECT_TRUE(files->empty());
  // The 200th empty slot in a row is slot 200, counted from slot 1.
  EXPECT_EQ(sim.wire(), slot_reads(0, 1, 200));
}

TEST(ListFiles, FilesInSlotsOneToFiveReadSlotsOneTo205) {
  SimDevice sim;
  // Numbers 11 to 15 differ from their slots, so a mix-up of the two would show.
  for (std::uint16_t slot = 1; slot <= 5; ++slot)
    sim.player.add_file(1, at_slot(slot, slot + 10), {});
  const auto files = list_files(sim.transport, 1, sim.sleeper);
  ASSERT_TRUE(files.ok());
  EXPECT_EQ(numbers(*files), (std::vector<std::uint32_t>{11, 12, 13, 14, 15}));
  // Slots 6 to 205 are the 200 empty ones that end the walk.
  EXPECT_EQ(sim.wire(), slot_reads(1, 1, 205));
}

TEST(ListFiles, EverySlotReadIsHeardInOrderFilledOrEmpty) {
  SimDevice sim;
  sim.player.add_file(0, at_slot(3, 30), {});
  std::vector<std::uint16_t> heard;
  const auto files =
      list_files(sim.transport, 0, sim.sleeper, [&](std::uint16_t slot) { heard.push_back(slot); });
  ASSERT_TRUE(files.ok());
  // The file in slot 3 restarts the count, and the 200 empty slots after it end at 203.
  std::vector<std::uint16_t> expected(203);
  for (std::uint16_t i = 0; i < expected.size(); ++i) expected[i] = i + 1;
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(sim.wire(), slot_reads(0, 1, 203));
}

TEST(ListFiles, A199SlotGapIsCrossedAndA200SlotGapEndsTheWalk) {
  SimDevice sim;
  sim.player.add_file(0, at_slot(1, 1), {});
  sim.player.add_file(0, at_slot(201, 2), {});  // 199 empty slots before it
  sim.player.add_file(0, at_slot(402, 3), {});  // 200 empty slots before it

  const auto files = list_files(sim.transport, 0, sim.sleeper);

  ASSERT_TRUE(files.ok());
  EXPECT_EQ(numbers(*files), (std::vector<std::uint32_t>{1, 2}));
  // Slot 201 restarts the count after 199 empty slots. Slots 202 to 401 then make 200, so the walk
  // ends one slot before the third file.
  EXPECT_EQ(sim.wire(), slot_reads(0, 1, 401));
}

// Files every 150 slots from 0 to 3000: no gap ends a walk early.
void seed_every_150_slots(SimDevice& sim) {
  // That makes 21 files with 149 empty slots between neighbours, well under the limit of 200. Each
  // number is its slot plus 1.
  for (std::uint16_t slot = 0; slot <= 3000; slot += 150)
    sim.player.add_file(0, at_slot(slot, slot + 1), {});
}

TEST(ListFiles, SlotZeroIsNeverReadAndSlot3000IsListed) {
  SimDevice sim;
  seed_every_150_slots(sim);
  const auto files = list_files(sim.transport, 0, sim.sleeper);
  ASSERT_TRUE(files.ok());
  // 20 of the 21 files are listed, as the one in slot 0 is left out. The first is then slot 150
  // with number 151.
  ASSERT_EQ(files->size(), 20u);
  EXPECT_EQ(files->front().file_no, 151u);
  EXPECT_EQ(files->back().file_no, 3001u);
  EXPECT_EQ(sim.wire(), slot_reads(0, 1, 3000));
}

TEST(ListFiles, RefusedSlotRequestIsRetriedAndTheWalkGoesOn) {
  SimDevice sim;
  sim.player.add_file(0, at_slot(1, 1), {});
  // The player refuses the first slot request once; the request is then sent again after a pause
  // of 50 ms.
  sim.player.inject_status(0x69, {0x00});
  const auto files = list_files(sim.transport, 0, sim.sleeper);
  ASSERT_TRUE(files.ok());
  EXPECT_EQ(numbers(*files), std::vector<std::uint32_t>{1});
  EXPECT_EQ(sim.sleeper.pauses(),
            std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(50)});
  // The refused request has no bulk read after it. The second try starts slot 1 anew, and the walk
  // goes on to 201, the 200th empty slot after the file.
  std::vector<std::string> expected = {"control_in 0x69 0 1"};
  const std::vector<std::string> walk = slot_reads(0, 1, 201);
  expected.insert(expected.end(), walk.begin(), walk.end());
  EXPECT_EQ(sim.wire(), expected);
}

TEST(ListFiles, FailingReadDropsEverythingGathered) {
  SimDevice sim;
  sim.player.add_file(0, at_slot(1, 1), {});
  sim.player.add_file(0, at_slot(2, 2), {});
  // Each slot takes two calls, so calls 1 to 4 belong to slots 1 and 2, call 5 is the request for
  // slot 3 and call 6 its read.
  sim.player.fail_call(6, CoreError::usb("bulk_in: device disconnected"));  // slot 3's read
  const auto files = list_files(sim.transport, 0, sim.sleeper);
  // Two files had been read by then, yet the caller gets the error and no partial list.
  ASSERT_FALSE(files.ok());
  EXPECT_EQ(files.error().display(), "USB transport error: bulk_in: device disconnected");
}

// The listing shows a file in slot 3000, so the search that plays, downloads and renames it
// reads that slot too once slots 0 to 2999 did not hold it.
TEST(FindSlotBuffer, SlotZeroAndSlot3000AreSearched) {
  SimDevice sim;
  seed_every_150_slots(sim);

  const auto in_slot_0 = find_slot_buffer_by_file_no(sim.transport, 0, 1, sim.sleeper);
  ASSERT_TRUE(in_slot_0.ok());
  EXPECT_TRUE(in_slot_0->has_value());
  // Number 1 sits in slot 0, so the search ends after one slot.
  EXPECT_EQ(sim.wire(), slot_reads(0, 0, 0));

  // Clearing the log keeps the first search out of the next comparison.
  sim.player.clear_wire_log();
  const auto in_slot_3000 = find_slot_buffer_by_file_no(sim.transport, 0, 3001, sim.sleeper);
  ASSERT_TRUE(in_slot_3000.ok());
  ASSERT_TRUE(in_slot_3000->has_value());
  EXPECT_EQ(parse_rio_file(**in_slot_3000)->file_no, 3001u);
  EXPECT_EQ(sim.wire(), slot_reads(0, 0, 3000));

  sim.player.clear_wire_log();
  const auto absent = find_slot_buffer_by_file_no(sim.transport, 0, 7, sim.sleeper);
  ASSERT_TRUE(absent.ok());
  EXPECT_FALSE(absent->has_value());
  // A number that is nowhere costs as much as one in the last slot: 3001 slots are read.
  EXPECT_EQ(sim.wire(), slot_reads(0, 0, 3000));

  const auto song = download_file(sim.transport, 0, 3001, {}, sim.sleeper);
  EXPECT_TRUE(song.ok()) << song.error().display();
}

TEST(FindSlotBuffer, AnswersTheLowestSlotsBytesUnchanged) {
  SimDevice sim;
  Bytes raw(2048, 0);
  // This byte is what decodes as file number 9.
  raw[0] = 9;
  raw[30] = 0x5A;  // an area the decoder does not keep
  raw[2047] = 0xA5;
  sim.player.put_raw_slot(0, 3, raw, {});
  // Slot 5 holds number 9 too, so the test fails if the search goes past slot 3 or prefers the
  // later copy.
  sim.player.add_file(0, at_slot(5, 9), {});

  const auto found = find_slot_buffer_by_file_no(sim.transport, 0, 9, sim.sleeper);

  ASSERT_TRUE(found.ok());
  ASSERT_TRUE(found->has_value());
  EXPECT_EQ(**found, raw);
  EXPECT_EQ(sim.wire(), slot_reads(0, 0, 3));
}

TEST(FindSlotBuffer, ShortReplyNamesTheSearch) {
  SimDevice sim;
  sim.player.truncate_reply(1, 100);
  const auto found = find_slot_buffer_by_file_no(sim.transport, 0, 9, sim.sleeper);
  ASSERT_FALSE(found.ok());
  // This search gives walk_slots a step name, so the length check there fails first and
  // parse_rio_file is not reached.
  EXPECT_EQ(found.error().display(),
            "parse error: find_slot_buffer_by_file_no: RIO_FILEI returned 100 bytes, need 2048");
}

TEST(FindSlotBuffer, AbsentNumberEndsAfter200EmptySlots) {
  SimDevice sim;
  sim.player.add_file(0, at_slot(0, 4), {});
  const auto found = find_slot_buffer_by_file_no(sim.transport, 0, 5, sim.sleeper);
  ASSERT_TRUE(found.ok());
  EXPECT_FALSE(found->has_value());
  // The file in slot 0 does not match but still counts as filled, so the 200 empty slots are 1 to
  // 200.
  EXPECT_EQ(sim.wire(), slot_reads(0, 0, 200));
}

// --- room for one more file ------------------------------------------------------------------

// Slots 1 to 3000 hold a unit's files. A unit that fills from the start is full exactly when its
// last slot is taken, which one read tells; only then are the others read, up to a free one.
TEST(UnitHasFreeSlot, ReadsTheLastSlotFirstAndTheRestOnlyWhenItIsTaken) {
  // `taken` lists the slots to fill, and `wire` is the exact traffic expected from one call of
  // unit_has_free_slot.
  struct Case {
    const char* name;
    std::vector<std::uint16_t> taken;
    bool room;
    std::vector<std::string> wire;
  };
  const auto slots = [](std::uint16_t first, std::uint16_t last, std::uint16_t hole = 0) {
    std::vector<std::uint16_t> taken;
    for (std::uint32_t slot = first; slot <= last; ++slot) {
      if (slot != hole) taken.push_back(static_cast<std::uint16_t>(slot));
    }
    return taken;
  };
  // Joins two stretches of wire lines, as the read of slot 3000 comes before those from slot 1 on.
  const auto reads = [](std::vector<std::string> lines, const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
  };
  // With slots 1 to 3000 taken, slot 3000 is read and then 1 to 2999. With a hole at 1500 the
  // reading stops there, and slots 1501 to 2999 are left alone.
  const Case cases[] = {
      {"empty", {}, true, slot_reads(0, 3000, 3000)},
      {"all but the last", slots(1, 2999), true, slot_reads(0, 3000, 3000)},
      {"full", slots(1, 3000), false, reads(slot_reads(0, 3000, 3000), slot_reads(0, 1, 2999))},
      {"a hole after deletes", slots(1, 3000, 1500), true,
       reads(slot_reads(0, 3000, 3000), slot_reads(0, 1, 1500))},
      // Slot 0 holds no file that counts: new files never go there.
      {"full with slot 0 taken too", slots(0, 3000), false,
       reads(slot_reads(0, 3000, 3000), slot_reads(0, 1, 2999))},
  };
  for (const Case& c : cases) {
    SimDevice sim;
    // Logging is off while the files are placed and back on before the call whose reads are
    // compared.
    sim.player.set_wire_logging(false);
    for (const std::uint16_t slot : c.taken) sim.player.add_file(0, at_slot(slot, slot + 1u), {});
    sim.player.set_wire_logging(true);

    const Result<bool> room = unit_has_free_slot(sim.transport, 0, sim.sleeper);

    ASSERT_TRUE(room.ok()) << c.name;
    EXPECT_EQ(*room, c.room) << c.name;
    EXPECT_EQ(sim.wire(), c.wire) << c.name;
    // This comes after the wire comparison because it reads the slots again and would add to the
    // log.
    const Status checked = check_unit_has_room(sim.transport, 0, sim.sleeper);
    EXPECT_EQ(checked.ok(), c.room) << c.name;
    if (!c.room) {
      EXPECT_EQ(checked.error().display(), "设备文件数已达上限 (3000)") << c.name;
    }
  }
}

TEST(UnitHasFreeSlot, AFailedReadIsAnErrorNotAnAnswer) {
  SimDevice sim;
  sim.player.fail_call(1, CoreError::usb("bulk_in: device disconnected"), 4);
  const Result<bool> room = unit_has_free_slot(sim.transport, 0, sim.sleeper);
  ASSERT_FALSE(room.ok());
  // The kind tells the two failures apart: a broken read stays Usb, while a full unit is refused
  // with Other.
  EXPECT_EQ(room.error().kind(), CoreError::Kind::Usb);
  // The failure is set up again so that check_unit_has_room meets it as well.
  sim.player.fail_call(1, CoreError::usb("bulk_in: device disconnected"), 4);
  const Status checked = check_unit_has_room(sim.transport, 0, sim.sleeper);
  ASSERT_FALSE(checked.ok());
  EXPECT_EQ(checked.error().kind(), CoreError::Kind::Usb);
}

// --- find_uploaded_file_no ------------------------------------------------------------------

constexpr std::uint32_t kSize = 5000;
// The seeds and expected_record share these values, so a seed differs from the expected file only
// where it says so.
constexpr std::uint32_t kDate = 1'700'000'000;

// The three fields the choice compares, and the number it answers with.
struct Seed {
  std::uint32_t file_no;
  std::uint32_t size;
  std::uint32_t type;
  std::uint32_t mod_date;
};

Seed exact(std::uint32_t no) {
  return {no, kSize, testing::kSongType, kDate};
}
// The date is 60 seconds off, so only size and type match.
Seed fuzzy(std::uint32_t no) {
  return {no, kSize, testing::kSongType, kDate + 60};
}

// `fuzzy_log` selects which of the two log lines the test expects, a warning or an info line.
struct MatchCase {
  std::string name;
  std::vector<Seed> files;  // in slot order from slot 0
  std::uint32_t expected;
  bool fuzzy_log;
};

class FindUploadedFileNo : public ::testing::TestWithParam<MatchCase> {};

// Name and title stay empty because choose_uploaded_file_no does not look at them.
RioFile expected_record() {
  RioFile record;
  record.size = kSize;
  record.type = testing::kSongType;
  record.mod_date = kDate;
  return record;
}

TEST_P(FindUploadedFileNo, ChoosesTheMatch) {
  const MatchCase& c = GetParam();
  SimDevice sim;
  std::uint16_t slot = 0;
  for (const Seed& seed : c.files) {
    // Slots are given out from 0 upwards, so the order in the table is the order in which the
    // search meets the files.
    SimFileInfo info = at_slot(slot++, seed.file_no);
    // This sets the size the record states, so a file can claim 5000 bytes while no data is
    // stored.
    info.record_size = seed.size;
    info.type = seed.type;
    info.mod_date = seed.mod_date;
    sim.player.add_file(0, info, {});
  }
  const LogCapture logs;

  const Result<std::uint32_t> found =
      find_uploaded_file_no(sim.transport, 0, expected_record(), sim.sleeper);

  ASSERT_TRUE(found.ok()) << found.error().display();
  EXPECT_EQ(found.value(), c.expected);
  const LogRecord line =
      c.fuzzy_log
          ? LogRecord{kTarget, spdlog::level::warn,
                      "find_uploaded_file_no: fuzzy match (size+type only) memUnit=0 file_no=" +
                          std::to_string(c.expected) +
                          " expected_modDate=1700000000 (device may override modDate)"}
          : LogRecord{kTarget, spdlog::level::info,
                      "find_uploaded_file_no: exact match memUnit=0 file_no=" +
                          std::to_string(c.expected)};
  // The whole list is compared, so a second line, such as a warning beside an exact match, would
  // fail the test.
  EXPECT_EQ(logs.records(kTarget), std::vector<LogRecord>{line});
}

// In ExactAfterAGreaterFuzzy 9 is noted first as a fuzzy match, then 5 is exact and wins. In
// OtherSizeOrTypeNeverMatches 20 is one byte too long and 21 is a playlist; both have the expected
// date and a greater number, but 4 is chosen.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindUploadedFileNo,
    ::testing::Values(MatchCase{"TwoExactTakeTheGreater", {exact(7), exact(9)}, 9, false},
                      MatchCase{"GreaterExactEarlierInSlotOrder", {exact(9), exact(7)}, 9, false},
                      MatchCase{"ExactBeatsAGreaterFuzzy", {exact(5), fuzzy(9)}, 5, false},
                      MatchCase{"ExactAfterAGreaterFuzzy", {fuzzy(9), exact(5)}, 5, false},
                      MatchCase{"FuzzyOnlyTakesTheGreater", {fuzzy(3), fuzzy(8)}, 8, true},
                      MatchCase{"OtherSizeOrTypeNeverMatches",
                                {{20, kSize + 1, testing::kSongType, kDate},
                                 {21, kSize, testing::kPlaylistType, kDate},
                                 fuzzy(4)},
                                4,
                                true}),
    [](const auto& info) { return info.param.name; });

TEST(FindUploadedFileNoFailure, EmptyUnitReadsSlots0To199AndSaysSo) {
  SimDevice sim;
  const LogCapture logs;

  const Result<std::uint32_t> found =
      find_uploaded_file_no(sim.transport, 1, expected_record(), sim.sleeper);

  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error(),
            CoreError::device("上传后未找到文件：memUnit=1 已扫描 0 个文件，期望 size=5000 "
                              "type=0x4d504733 modDate=1700000000。no files on device"));
  // The search starts at slot 0, so its 200th empty slot is 199, one lower than in a listing. That
  // early end also leaves slot 3000 unread.
  EXPECT_EQ(sim.wire(), slot_reads(1, 0, 199));
  const std::vector<LogRecord> expected_logs{
      {kTarget, spdlog::level::err,
       "find_uploaded_file_no: FAILED memUnit=1 scanned=0 files. expected size=5000 "
       "type=0x4d504733 modDate=1700000000. no files on device"}};
  EXPECT_EQ(logs.records(kTarget), expected_logs);
}

TEST(FindUploadedFileNoFailure, NamesTheFirstFileMet) {
  SimDevice sim;
  SimFileInfo playlist = at_slot(2, 31);
  playlist.type = testing::kPlaylistType;
  playlist.mod_date = 12;
  // No record size is set here, so the 12 bytes of data give the size=12 in the message.
  sim.player.add_file(0, playlist, Bytes(12, 0));
  sim.player.add_file(0, at_slot(3, 32), Bytes(7, 0));

  const Result<std::uint32_t> found =
      find_uploaded_file_no(sim.transport, 0, expected_record(), sim.sleeper);

  ASSERT_FALSE(found.ok());
  // The file in slot 3 is counted but not described, since only the first one met is. text() lacks
  // the "device error: " that display() puts in front.
  EXPECT_EQ(found.error().text(),
            "上传后未找到文件：memUnit=0 已扫描 2 个文件，期望 size=5000 type=0x4d504733 "
            "modDate=1700000000。first_file: file_no=31 size=12 type=0x504c5320 modDate=12");
}

// Serves twice: as the record an upload sends and as the one the search afterwards expects, so
// size, type and date are the same on both sides.
RioFile new_song_record(std::uint32_t size) {
  RioFile record;
  record.name = "D:\\new.mp3";
  record.title = "new";
  record.size = size;
  record.type = kFileTypeMpg3;
  record.mod_date = 1'700'000'000;
  return record;
}

// The last slot of a unit: a song stored there is found, and a unit whose 3000 slots are all
// taken refuses one more file without touching what it holds.

// Songs of 10 bytes in slots 1..last, numbered from 1.
void fill_slots(SimDevice& sim, std::uint8_t unit, std::uint16_t last) {
  sim.player.set_wire_logging(false);
  for (std::uint16_t slot = 1; slot <= last; ++slot) {
    // Number and slot are the same here. At 10 bytes none of these songs can match the 100-byte
    // upload on size.
    sim.player.add_file(unit, SimFileInfo{.title = "s", .file_no = slot, .slot = slot},
                        Bytes(10, 1));
  }
  sim.player.set_wire_logging(true);
}

TEST(FullUnit, ASongInTheLastSlotIsFoundAfterTheSearchOfTheOthers) {
  SimDevice sim;
  // Slot 3000 is the only one left free in the range that holds files.
  fill_slots(sim, 1, 2999);
  const Bytes data = testing::byte_pattern(100);

  ASSERT_TRUE(
      upload_file(sim.transport, 1, data, new_song_record(100), std::nullopt, {}, sim.sleeper)
          .ok());
  // The rest of the test relies on this: the simulated player has put the new file in the last
  // slot.
  ASSERT_EQ(sim.player.files(1).back().slot, 3000);
  // Drops the upload's own traffic, so that the comparison below sees the search alone.
  sim.player.clear_wire_log();

  const Result<std::uint32_t> found =
      find_uploaded_file_no(sim.transport, 1, new_song_record(100), sim.sleeper);

  ASSERT_TRUE(found.ok()) << found.error().display();
  EXPECT_EQ(*found, sim.player.files(1).back().file_no);
  // Slot 0 is empty and slots 1 to 2999 hold songs of another size, so the range ends without a
  // match and slot 3000 is read last.
  EXPECT_EQ(sim.wire(), slot_reads(1, 0, 3000));
}

TEST(FullUnit, TheLastSlotIsNotReadWhenEmptySlotsEndedTheSearch) {
  SimDevice sim;
  sim.player.add_file(0, SimFileInfo{.title = "far", .slot = 3000}, Bytes(100, 1));
  const Result<std::uint32_t> found =
      find_uploaded_file_no(sim.transport, 0, new_song_record(100), sim.sleeper);
  EXPECT_FALSE(found.ok());
  // Slots 0 to 199 are 200 empty ones in a row. The walk ends there, and the file in slot 3000 is
  // not met although it has the expected size.
  EXPECT_EQ(sim.wire(), slot_reads(0, 0, 199));
}

TEST(FullUnit, OneMoreFileIsRefusedAndNothingIsOverwritten) {
  SimDevice sim;
  fill_slots(sim, 0, 3000);
  // A copy taken before the upload, to compare each file with afterwards.
  const std::vector<testing::SimFile> before = sim.player.files(0);

  const Status status = upload_file(sim.transport, 0, testing::byte_pattern(100),
                                    new_song_record(100), std::nullopt, {}, sim.sleeper);

  ASSERT_FALSE(status.ok());
  // The refusal comes from the player, which answers the write request 0x6c with status 0. It is
  // not the text of check_unit_has_room.
  EXPECT_EQ(status.error().display(),
            "device error: send_command(0x6c, 0, 0): status[0]=0x00 (expected 0x01)");
  // Even after the refusal the upload sends one closing message, and nothing follows it.
  EXPECT_EQ(sim.wire().back(), "bulk_out CRIOABRT");
  const std::vector<testing::SimFile> after = sim.player.files(0);
  // The counts must agree before the loop uses one index for both lists. Records and data are then
  // compared file by file, so an overwritten song would show in either.
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].record, before[i].record) << i;
    EXPECT_EQ(after[i].data, before[i].data) << i;
  }
}

}  // namespace
}  // namespace vexan::core
