/*
 * Runs the preview commands through the command harness and compares the complete JSON answers,
 * with a simulated player where a command has to read songs. Slug and strip are invoked with
 * nothing connected. The encoding preview is checked for which songs it picks, for one unit
 * failing and for no player at all, and its log records are checked beside its answers.
 */
#include "desktop/commands/preview_commands.h"

#include <gtest/gtest.h>

#include "testing/command_harness.h"
#include "testing/log_capture.h"

namespace vexan::desktop {
namespace {

using testing::Answer;
using testing::CommandHarness;
using testing::file_info;
using vexan::testing::LogCapture;
using vexan::testing::SimPlayer;

TEST(PreviewCommands, SlugAndStripNeedNoPlayer) {
  CommandHarness harness;  // nothing connected
  // The same item is sent twice and comes back twice: duplicates are neither merged nor refused.
  EXPECT_EQ(
      harness.invoke("preview_slug", R"({"items":[{"fileNo":1,"memUnit":0,"title":"赛马"},)"
                                     R"({"fileNo":1,"memUnit":0,"title":"赛马"}]})"),
      (Answer{
          true,
          R"([{"file_no":1,"mem_unit":0,"original":"赛马","new_title":"Sai-Ma","changed":true},)"
          R"({"file_no":1,"mem_unit":0,"original":"赛马","new_title":"Sai-Ma","changed":true}])"}));
  // An item may also be an array of file number, unit and title, so `[2,1,"【MV】"]` is file 2 on
  // unit 1. Stripping may leave an empty title, which still counts as changed; the custom word
  // "live" turns "Song live" into "Song", with the space before it gone too.
  EXPECT_EQ(
      harness.invoke("preview_strip",
                     R"({"items":[[2,1,"【MV】"],[3,1,"Song live"]],"customWords":["live"]})"),
      (Answer{
          true,
          R"([{"file_no":2,"mem_unit":1,"original":"【MV】","new_title":"","changed":true},)"
          R"({"file_no":3,"mem_unit":1,"original":"Song live","new_title":"Song","changed":true}])"}));
  // The word list is checked for its types even though there are no items to apply it to.
  EXPECT_EQ(harness.invoke("preview_strip", R"({"items":[],"customWords":[1]})"),
            (Answer{false, R"("invalid args `customWords` for command `preview_strip`: )"
                           R"(invalid type: integer `1`, expected a string")"}));
}

TEST(PreviewRepairEncoding, ListsMarkedSongsOfBothUnitsUnderTheirDisplayTitles) {
  SimPlayer player;
  player.add_file(0, file_info("Clean"), core::Bytes(10, 1));
  auto marked = file_info("乱码");
  marked.bits = 0x1;
  const auto a = player.add_file(0, marked, core::Bytes(10, 1));
  // A playlist with the same mark, which must not appear in the answer.
  auto marked_list = file_info("List", vexan::testing::kPlaylistType);
  marked_list.bits = 0x1;
  player.add_file(0, marked_list, core::Bytes(12, 0));
  // With an empty title the display title comes from the file name: `D:\a.b.mp3` loses its folder
  // and its last extension and gives "a.b". The bits 0x111 show that bit 0 decides, whatever other
  // bits are set.
  auto untitled = file_info("");
  untitled.name = "D:\\a.b.mp3";
  untitled.bits = 0x111;
  untitled.slot = 200;  // after 199 empty slots in a row
  player.add_file(1, untitled, core::Bytes(10, 1));
  // Slots 201 to 400 are empty, which makes 200 in a row and ends the walk just before this song.
  auto too_far = file_info("Far");
  too_far.bits = 0x1;
  too_far.slot = 401;  // after 200 empty slots: never seen
  player.add_file(1, too_far, core::Bytes(10, 1));
  CommandHarness harness(&player);
  ASSERT_TRUE(harness.connect());
  const LogCapture logs;

  const Answer answer = harness.invoke("preview_repair_encoding");

  const auto untitled_no = player.files(1).front().file_no;
  EXPECT_EQ(answer, (Answer{true, fmt::format(R"([{{"file_no":{},"mem_unit":0,"original":"乱码",)"
                                              R"("new_title":"乱码","changed":true}},)"
                                              R"({{"file_no":{},"mem_unit":1,"original":"a.b",)"
                                              R"("new_title":"a.b","changed":true}}])",
                                              a, untitled_no)}));
  EXPECT_EQ(logs.records("vexan_desktop::commands").back().message,
            "preview_repair_encoding: found 2 songs needing repair");
}

// The song sits in slot 1 and the 200 empty slots after it end the walk at slot 201, so unit 0
// uses 402 calls and call 403 is the first for unit 1.
TEST(PreviewRepairEncoding, AUnitThatCannotBeListedIsSkippedWithAWarning) {
  SimPlayer player;
  auto marked = file_info("M");
  marked.bits = 0x1;
  const auto a = player.add_file(0, marked, core::Bytes(10, 1));
  CommandHarness harness(&player);
  ASSERT_TRUE(harness.connect());
  // Unit 0's walk makes 2 calls for each of slots 1 to 201; every attempt of unit 1's first
  // slot read fails.
  player.fail_call(403, core::CoreError::usb("LIBUSB_ERROR_IO"), 4);
  const LogCapture logs;

  EXPECT_EQ(harness.invoke("preview_repair_encoding"),
            (Answer{true, fmt::format(R"([{{"file_no":{},"mem_unit":0,"original":"M",)"
                                      R"("new_title":"M","changed":true}}])",
                                      a)}));
  const auto records = logs.records("vexan_desktop::commands");
  // The warning for unit 1, then the closing line with the count.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].level, spdlog::level::warn);
  EXPECT_EQ(records[0].message,
            "preview_repair_encoding: list mem_unit 1 failed: USB transport error: "
            "LIBUSB_ERROR_IO");
}

// Here the walk as a whole fails, so the command returns before its first log line instead of
// skipping a unit.
TEST(PreviewRepairEncoding, WithoutAPlayerFailsAndLogsNothing) {
  CommandHarness harness;
  const LogCapture logs;
  EXPECT_EQ(harness.invoke("preview_repair_encoding"), (Answer{false, R"("设备未连接")"}));
  EXPECT_TRUE(logs.records("vexan_desktop::commands").empty());
}

}  // namespace
}  // namespace vexan::desktop
