/*
 * Runs the three encoding-repair commands through a command harness joined to a simulated player.
 * After each call the tests compare the JSON answer, the events sent before it, the flag bits left
 * in the stored records and which units' song caches are still filled. Songs are seeded before
 * connect(), because that helper lists both units to fill their caches. Expected events and result
 * lines are built by fixture helpers, so whole texts are compared and a change to a key or its
 * order shows up here.
 */
#include "desktop/commands/repair_commands.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/protocol/file_record.h"
#include "testing/command_harness.h"
#include "testing/log_capture.h"

namespace vexan::desktop {
namespace {

using testing::Answer;
using testing::CommandHarness;
using testing::file_info;
using vexan::testing::LogCapture;
using vexan::testing::SimPlayer;

class RepairCommands : public ::testing::Test {
 protected:
  // Stores a 100-byte file whose record carries the given flag bits and returns the number the
  // player gave it. The bits are set after file_info so that they replace whatever that helper put
  // there.
  std::uint32_t seed(std::uint8_t unit, const std::string& title, std::uint32_t bits,
                     std::uint32_t type = vexan::testing::kSongType) {
    auto info = file_info(title, type);
    info.bits = bits;
    return player_.add_file(unit, info, core::Bytes(100, 3));
  }

  // Parses the record the player holds now, so it shows what a repair wrote to the device and not
  // what a cached listing remembers. file_no must name a stored file.
  std::uint32_t bits_of(std::uint8_t unit, std::uint32_t file_no) const {
    return core::parse_rio_file(player_.file(unit, file_no)->record).value().bits;
  }

  // Listing both units fills both caches, so a later cached() of false means that the command
  // under test emptied one. The shell is cleared last so that timelines start with that command.
  void connect() {
    ASSERT_TRUE(harness_.connect());
    ASSERT_TRUE(harness_.invoke("list_songs", R"({"memUnit":0})").ok);
    ASSERT_TRUE(harness_.invoke("list_songs", R"({"memUnit":1})").ok);
    harness_.shell().clear();
  }

  bool cached(std::uint8_t unit) { return harness_.device_state().song_cache().filled(unit); }

  // Doubled braces are fmt's escape for literal ones: event(1, 2, "A") gives
  // {"current":1,"total":2,"current_title":"A",...}.
  std::string event(std::size_t current, std::size_t total, const std::string& title) {
    return fmt::format(
        R"(event rename-progress {{"current":{},"total":{},"current_title":"{}","phase":"修复编码"}})",
        current, total, title);
  }

  // A successful line carries the same title twice, because a repair rewrites the song without
  // renaming it.
  std::string line(std::uint32_t file_no, int unit, const std::string& title) {
    return fmt::format(R"({{"file_no":{},"mem_unit":{},"success":true,"original":"{}",)"
                       R"("new_title":"{}","error":""}})",
                       file_no, unit, title, title);
  }

  // Declared before harness_, which is built with its address and destroyed before it.
  SimPlayer player_;
  CommandHarness harness_{&player_};
};

TEST_F(RepairCommands, OneSongIsRewrittenWithBitZeroClearAndItsUnitsCacheEmptied) {
  const auto song = seed(1, "乱码", 0x1);
  EXPECT_EQ(harness_.invoke("repair_song_encoding", R"({"fileNo":1,"memUnit":1})"),
            (Answer{false, R"("设备未连接")"}));
  connect();

  EXPECT_EQ(
      harness_.invoke("repair_song_encoding", fmt::format(R"({{"fileNo":{},"memUnit":1}})", song)),
      (Answer{true, "null"}));
  // The repair clears bit 0 and leaves bits 4 and 8 set, so 0x1 becomes 0x110.
  EXPECT_EQ(bits_of(1, song), 0x110u);
  EXPECT_FALSE(cached(1));
  EXPECT_TRUE(cached(0));

  EXPECT_EQ(harness_.invoke("repair_song_encoding", R"({"fileNo":99,"memUnit":0})"),
            (Answer{false, R"j("device error: download_file: file 99 not found on memUnit 0 )j"
                           R"j((slot iteration hit empty slot)")j"}));
  // A repair that fails at the download leaves its unit's cache filled.
  EXPECT_TRUE(cached(0));
}

TEST_F(RepairCommands, OneSongAnswersAPlaylistThatCouldNotFollowTheNewCopy) {
  const auto song = seed(1, "乱码", 0x1);
  // Two bytes that are no playlist content, so the repair cannot update this list. It lies on unit
  // 0 while the song is on unit 1: playlists of the other unit are gone through as well.
  const std::uint32_t broken = player_.add_playlist(0, "broken", core::Bytes{'X', 'Y'});
  connect();
  // The overwrite is refused, so the repair stores a new copy.
  player_.inject_status(0x88, core::Bytes(12, 0), 4);

  const Answer answer =
      harness_.invoke("repair_song_encoding", fmt::format(R"({{"fileNo":{},"memUnit":1}})", song));

  EXPECT_FALSE(answer.ok);
  // rfind with position 0 can match at the very start alone, which makes this a prefix test.
  EXPECT_EQ(answer.json.rfind(R"("已改写，但歌单未能指向新文件：)", 0), 0u) << answer.json;
  EXPECT_NE(answer.json.find(fmt::format("playlist {} on memUnit 0", broken)), std::string::npos)
      << answer.json;
  // The answer is an error, yet the song itself was rewritten, so the old listing of its unit has
  // to go.
  EXPECT_FALSE(cached(1));
}

TEST_F(RepairCommands, WholePlayerRepairsMarkedSongsOfBothUnitsWithAnEventBeforeEach) {
  const auto clean = seed(0, "Clean", 0x0);
  // Bit 0 is set beside bits 4 and 8, so this song ends at 0x110 by losing bit 0 alone.
  const auto a = seed(0, "A", 0x111);
  // Marked but a playlist: it gets no event and no result line, and the totals logged below leave
  // it out.
  seed(0, "List", 0x1, vexan::testing::kPlaylistType);
  const auto b = seed(1, "B", 0x1);
  connect();
  const LogCapture logs;

  const Answer answer = harness_.invoke("repair_all_songs_encoding");

  EXPECT_EQ(answer, (Answer{true, "[" + line(a, 0, "A") + "," + line(b, 1, "B") + "]"}));
  // The total spans both units, so B on unit 1 is 2 of 2 and the count does not restart.
  EXPECT_EQ(harness_.shell().timeline(),
            (std::vector<std::string>{event(1, 2, "A"), event(2, 2, "B"), "ok " + answer.json}));
  EXPECT_EQ(bits_of(0, a), 0x110u);
  EXPECT_EQ(bits_of(1, b), 0x110u);
  EXPECT_EQ(bits_of(0, clean), 0x0u);  // untouched
  EXPECT_FALSE(cached(0));
  EXPECT_FALSE(cached(1));

  std::vector<std::string> messages;
  for (const auto& record : logs.records("vexan_desktop::commands")) {
    messages.push_back(record.message);
  }
  // For unit 0, total=2 counts the songs Clean and A, and skipped=1 is Clean; the playlist appears
  // in neither number.
  EXPECT_EQ(messages,
            (std::vector<std::string>{
                fmt::format("repair_all_songs_encoding: mem_unit=0 file_no={} title=A bits=0x111 "
                            "-> needs repair (bit0=1)",
                            a),
                "repair_all_songs_encoding: mem_unit=0 total=2 to_repair_in_this_mu skipped=1",
                fmt::format("repair_all_songs_encoding: mem_unit=1 file_no={} title=B bits=0x1 "
                            "-> needs repair (bit0=1)",
                            b),
                "repair_all_songs_encoding: mem_unit=1 total=1 to_repair_in_this_mu skipped=0",
                "repair_all_songs_encoding: total to repair across both mem_units = 2"}));
}

TEST_F(RepairCommands, AFailedListingComesFirstAndTheOtherUnitIsStillRepaired) {
  const auto a = seed(0, "A", 0x1);
  connect();
  // Unit 0's walk makes 2 calls for each of slots 1 to 201; every attempt of unit 1's first
  // slot read fails.
  player_.fail_call(403, core::CoreError::usb("LIBUSB_ERROR_IO"), 4);

  // Unit 0's walk takes 2 x 201 = 402 calls, so call 403 is the first of unit 1. Its failed line
  // has file number 0 and empty titles, and the command as a whole still answers ok.
  EXPECT_EQ(harness_.invoke("repair_all_songs_encoding"),
            (Answer{true, R"([{"file_no":0,"mem_unit":1,"success":false,"original":"",)"
                          R"("new_title":"","error":"列出 mem_unit 1 失败: USB transport error: )"
                          R"(LIBUSB_ERROR_IO"},)" +
                              line(a, 0, "A") + "]"}));
}

TEST_F(RepairCommands, NothingMarkedAnswersAnEmptyListAndStillEmptiesTheCaches) {
  seed(0, "Clean", 0x0);
  connect();
  const LogCapture logs;
  EXPECT_EQ(harness_.invoke("repair_all_songs_encoding"), (Answer{true, "[]"}));
  EXPECT_TRUE(harness_.shell().events().empty());
  // Both caches are emptied even though no song was rewritten.
  EXPECT_FALSE(cached(0));
  EXPECT_FALSE(cached(1));
  EXPECT_EQ(logs.records("vexan_desktop::commands").back().message,
            "repair_all_songs_encoding: total to repair across both mem_units = 0");
}

TEST_F(RepairCommands, SelectedSongsAreRepairedMarkedOrNotAndAFailureDoesNotStopTheRest) {
  const auto clean = seed(0, "Clean", 0x0);
  // Even an empty selection needs a connected player; the same call after connect() answers an
  // empty list.
  EXPECT_EQ(harness_.invoke("repair_selected_encoding", R"({"items":[]})"),
            (Answer{false, R"("设备未连接")"}));
  connect();

  // An item may be an array of file number, unit and title, or an object with named keys; both
  // forms are mixed here.
  const Answer answer = harness_.invoke(
      "repair_selected_encoding",
      fmt::format(R"({{"items":[[99,0,"Gone"],{{"fileNo":{},"memUnit":0,"title":"Shown"}}]}})",
                  clean));

  // The titles come from the request: the second line says Shown although the stored record is
  // titled Clean.
  EXPECT_EQ(answer,
            (Answer{true, R"j([{"file_no":99,"mem_unit":0,"success":false,"original":"Gone",)j"
                          R"j("new_title":"Gone","error":"device error: download_file: file 99 )j"
                          R"j(not found on memUnit 0 (slot iteration hit empty slot)"},)j" +
                              line(clean, 0, "Shown") + "]"}));
  EXPECT_EQ(
      harness_.shell().timeline(),
      (std::vector<std::string>{event(1, 2, "Gone"), event(2, 2, "Shown"), "ok " + answer.json}));
  // A song without the mark goes through the same rewrite, so 0x0 also ends at 0x110.
  EXPECT_EQ(bits_of(0, clean), 0x110u);
  EXPECT_FALSE(cached(0));
  // Unit 1's cache is emptied too, although both items name unit 0.
  EXPECT_FALSE(cached(1));

  harness_.shell().clear();
  EXPECT_EQ(harness_.invoke("repair_selected_encoding", R"({"items":[]})"), (Answer{true, "[]"}));
  EXPECT_TRUE(harness_.shell().events().empty());
}

}  // namespace
}  // namespace vexan::desktop
