/*
 * Drives the rename commands against a simulated player and checks what each leaves behind: the
 * JSON answer, the titles and data on the player, the progress events and the state of the song
 * caches. The tests seed songs first, then connect, and fill the caches where they need to see
 * whether a command empties them. Some also make the player ignore title overwrites or fail chosen
 * calls, to reach the paths for a new copy and for a unit that cannot be listed.
 */
#include "desktop/commands/rename_commands.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/protocol/file_record.h"
#include "testing/command_harness.h"
#include "testing/log_capture.h"
#include "testing/wire_summary.h"

namespace vexan::desktop {
namespace {

using testing::Answer;
using testing::CommandHarness;
using testing::file_info;
using vexan::testing::LogCapture;
using vexan::testing::SimPlayer;

// Holds the player, the harness joined to it and the helpers that the tests share. The harness
// starts out unconnected, so a test can first check the answer given without a device.
class RenameCommands : public ::testing::Test {
 protected:
  void connect() {
    // An ASSERT in a helper leaves only the helper, not the calling test, and compiles only
    // because the helper returns void.
    ASSERT_TRUE(harness_.connect());
    // Drops the traffic and events of connecting, so that later checks see only what the test
    // itself causes.
    player_.clear_wire_log();
    harness_.shell().clear();
  }

  std::uint32_t seed(std::uint8_t unit, const std::string& title) {
    return player_.add_file(unit, file_info(title), core::Bytes(20'000, 7));
  }

  std::string title_of(std::uint8_t unit, std::uint32_t file_no) const {
    // A missing file gives "<gone>", so a comparison fails with a readable text; a record that is
    // present must parse, since its value is taken without a check.
    const auto file = player_.file(unit, file_no);
    return file ? core::parse_rio_file(file->record).value().title : "<gone>";
  }

  void fill_caches() {
    // Listing a unit's songs is what fills its cache. The events are cleared afterwards, so
    // `events()` does not meet any that are not about renaming.
    ASSERT_TRUE(harness_.invoke("list_songs", R"({"memUnit":0})").ok);
    ASSERT_TRUE(harness_.invoke("list_songs", R"({"memUnit":1})").ok);
    harness_.shell().clear();
  }

  bool cached(std::uint8_t unit) { return harness_.device_state().song_cache().filled(unit); }

  // The requests other than slot reads, in wire order.
  std::vector<std::string> requests() const {
    std::vector<std::string> lines;
    for (const std::string& line : vexan::testing::wire_summary(player_.wire_log())) {
      // `rfind(text, 0) == 0` tests whether the line starts with the text. Lines for 0x69 are the
      // slot reads; their number depends on how far a walk goes, so they would bury the requests
      // of interest.
      if (line.rfind("control_in", 0) == 0 && line.rfind("control_in 0x69", 0) != 0)
        lines.push_back(line);
    }
    return lines;
  }

  std::vector<std::string> events() {
    std::vector<std::string> payloads;
    for (const auto& event : harness_.shell().events()) {
      // An event of another name fails the test here, so callers need to compare only the
      // payloads.
      EXPECT_EQ(event.name, "rename-progress");
      payloads.push_back(event.payload);
    }
    return payloads;
  }

  // Must stay declared before `harness_`, which is given its address: members are built in this
  // order and destroyed in reverse, so the player outlives the harness.
  SimPlayer player_;
  CommandHarness harness_{&player_};
};

TEST_F(RenameCommands, RenameOnFirmwareThatKeepsTheTitleStoresANewCopyThenDeletesTheOld) {
  const std::uint32_t file_no = seed(1, "Old");
  // The player accepts the overwrite request but keeps the old title, which forces the way through
  // a new copy.
  player_.set_ignore_overwrite_title(true);
  connect();
  fill_caches();
  // Filling the caches read slots and so added to the wire log after `connect()` had cleared it.
  player_.clear_wire_log();

  EXPECT_EQ(
      harness_.invoke("rename_song",
                      fmt::format(R"({{"fileNo":{},"memUnit":1,"newTitle":"New"}})", file_no)),
      (Answer{true, "null"}));

  // The order is the point: the old file is deleted only after the new copy has been sent, so the
  // song is on the player at every moment.
  EXPECT_EQ(requests(), (std::vector<std::string>{
                            "control_in 0x70 1 0",                            // download
                            fmt::format("control_in 0x88 1 {}", file_no),     // overwrite
                            "control_in 0x60 0 0", "control_in 0x6c 1 0",     // new copy
                            "control_in 0x60 0 0", "control_in 0x78 1 0"}));  // then the delete
  const auto files = player_.files(1);
  ASSERT_EQ(files.size(), 1u);
  // The copy has a new file number but the same 20,000 bytes, and the old file is gone.
  EXPECT_NE(files[0].file_no, file_no);
  EXPECT_EQ(title_of(1, files[0].file_no), "New");
  EXPECT_EQ(files[0].data, core::Bytes(20'000, 7));
  // Only the unit that was renamed on loses its cache; this differs from the batches, which empty
  // both.
  EXPECT_FALSE(cached(1));
  EXPECT_TRUE(cached(0));
  EXPECT_TRUE(harness_.shell().events().empty());
}

// A playlist that cannot follow the song to its new copy is reported, as the batches report it;
// the rename itself stood, so the unit's cache is emptied all the same.
TEST_F(RenameCommands, RenameAnswersAPlaylistThatCouldNotFollowTheNewCopy) {
  const std::uint32_t file_no = seed(1, "Old");
  // The playlist's two bytes are not a valid list, and it lies on unit 0 while the song is on unit
  // 1, so the answer also shows that playlists of the other unit are looked at.
  const std::uint32_t broken = player_.add_playlist(0, "broken", core::Bytes{'X', 'Y'});
  player_.set_ignore_overwrite_title(true);
  connect();
  fill_caches();

  const Answer answer = harness_.invoke(
      "rename_song", fmt::format(R"({{"fileNo":{},"memUnit":1,"newTitle":"New"}})", file_no));

  // The answer counts as failed although the new copy exists, because the note about the playlist
  // is delivered as the error text.
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.json.rfind(R"("已改写，但歌单未能指向新文件：)", 0), 0u) << answer.json;
  EXPECT_NE(answer.json.find(fmt::format("playlist {} on memUnit 0", broken)), std::string::npos)
      << answer.json;
  EXPECT_EQ(title_of(1, file_no), "Old");  // the old copy stays beside the new one
  EXPECT_FALSE(cached(1));
}

TEST_F(RenameCommands, RenameFailuresAnswerTheirTextAndKeepTheCache) {
  // Three failures at different depths: no device although the arguments are good, a missing
  // argument, and a file number that the player does not have.
  EXPECT_EQ(harness_.invoke("rename_song", R"({"fileNo":1,"memUnit":0,"newTitle":"x"})"),
            (Answer{false, R"("设备未连接")"}));
  EXPECT_EQ(harness_.invoke("rename_song", R"({"memUnit":0})"),
            (Answer{false, R"("invalid args `fileNo` for command `rename_song`: command )"
                           R"(rename_song missing required key fileNo")"}));
  seed(0, "A");
  connect();
  fill_caches();
  // The empty title passes the argument check; the error comes from the search for file 99. As
  // nothing was changed, the cache stays filled.
  EXPECT_EQ(harness_.invoke("rename_song", R"({"fileNo":99,"memUnit":0,"newTitle":""})"),
            (Answer{false, R"("device error: download_file: file 99 not found on memUnit 0 )"
                           R"j((slot iteration hit empty slot)")j"}));
  EXPECT_TRUE(cached(0));
}

TEST_F(RenameCommands, SlugBatchSendsAnEventAfterEveryItemBeforeItsAnswer) {
  const std::uint32_t horse = seed(0, "赛马");
  const std::uint32_t plain = seed(0, "Sai-Ma");
  connect();
  fill_caches();

  // One item to convert, one whose file does not exist and one already in its slug form, in a mix
  // of array and object items.
  const Answer answer = harness_.invoke(
      "batch_slug_songs",
      fmt::format(
          R"({{"items":[[{0},0,"赛马"],[77,0,"赛马"],{{"fileNo":{1},"memUnit":0,"title":"Sai-Ma"}}]}})",
          horse, plain));

  // The missing file gets a failed row and the third item is still handled. An unchanged title
  // counts as a success, with the reason in `error`, so that field alone does not mean failure.
  EXPECT_EQ(
      answer,
      (Answer{
          true,
          fmt::format(
              R"([{{"file_no":{0},"mem_unit":0,"success":true,"original":"赛马","new_title":"Sai-Ma","error":""}},)"
              R"({{"file_no":77,"mem_unit":0,"success":false,"original":"赛马","new_title":"Sai-Ma",)"
              R"j("error":"device error: download_file: file 77 not found on memUnit 0 (slot iteration hit empty slot)"}},)j"
              R"({{"file_no":{1},"mem_unit":0,"success":true,"original":"Sai-Ma","new_title":"Sai-Ma","error":"无需转换"}}])",
              horse, plain)}));
  const std::vector<std::string> timeline = harness_.shell().timeline();
  // Three events and the answer, in the order in which they reached the shell.
  ASSERT_EQ(timeline.size(), 4u);
  EXPECT_EQ(timeline[0],
            R"(event rename-progress {"current":1,"total":3,"current_title":"","phase":"转拼音"})");
  EXPECT_EQ(
      timeline[2],
      R"(event rename-progress {"current":3,"total":3,"current_title":"（跳过）","phase":"转拼音"})");
  EXPECT_EQ(timeline[3].rfind("ok ", 0), 0u);
  EXPECT_EQ(title_of(0, horse), "Sai-Ma");
  // Only unit 0 was touched; both caches are emptied all the same.
  EXPECT_FALSE(cached(0));
  EXPECT_FALSE(cached(1));
}

TEST_F(RenameCommands, StripBatchAndEmptyListsAndMissingDevice) {
  const std::uint32_t tag = seed(1, "【MV】");
  // Even an empty batch needs a device.
  EXPECT_EQ(harness_.invoke("batch_strip_songs", R"({"items":[],"customWords":[]})"),
            (Answer{false, R"("设备未连接")"}));
  connect();
  EXPECT_EQ(harness_.invoke("batch_strip_songs", R"({"items":[]})"),
            (Answer{false, R"("invalid args `customWords` for command `batch_strip_songs`: )"
                           R"(command batch_strip_songs missing required key customWords")"}));
  fill_caches();
  // No items means an empty answer and no events, yet the batch counts as run and both caches are
  // emptied.
  EXPECT_EQ(harness_.invoke("batch_slug_songs", R"({"items":[]})"), (Answer{true, "[]"}));
  EXPECT_TRUE(harness_.shell().events().empty());
  EXPECT_FALSE(cached(0));
  EXPECT_FALSE(cached(1));

  // Stripping the only word leaves an empty title, and this is carried out as a success rather
  // than refused.
  EXPECT_EQ(harness_.invoke("batch_strip_songs",
                            fmt::format(R"({{"items":[[{},1,"【MV】"]],"customWords":[]}})", tag)),
            (Answer{true, fmt::format(R"([{{"file_no":{},"mem_unit":1,"success":true,)"
                                      R"("original":"【MV】","new_title":"","error":""}}])",
                                      tag)}));
  EXPECT_EQ(
      events(),
      (std::vector<std::string>{R"({"current":1,"total":1,"current_title":"","phase":"去词"})"}));
}

TEST_F(RenameCommands, WholePlayerSlugCoversTheSongsOfBothUnitsInternalMemoryFirst) {
  const auto a = seed(0, "一");
  const auto b = seed(0, "Plain");
  // A playlist among the songs, which must get no result: six files are stored and five rows come
  // back.
  player_.add_file(0, file_info("歌单", vexan::testing::kPlaylistType), core::Bytes(12, 0));
  // An empty title falls back to the file name without folder and extension, here "赛马", which then
  // becomes "Sai-Ma".
  auto untitled = file_info("");
  untitled.name = "D:\\赛马.mp3";
  const auto c = player_.add_file(0, untitled, core::Bytes(100, 1));
  // The name consists of the extension alone, so the display title stays empty and there is
  // nothing to convert.
  auto dot = file_info("");
  dot.name = "D:\\.mp3";
  const auto d = player_.add_file(1, dot, core::Bytes(100, 1));
  const auto e = seed(1, "二");
  connect();

  // The command takes no arguments, and an unknown key is ignored.
  const Answer answer = harness_.invoke("batch_slug_all_songs", R"({"anything":1})");

  ASSERT_TRUE(answer.ok) << answer.json;
  const Json results = Json::parse(answer.json);
  ASSERT_EQ(results.size(), 5u);
  const std::vector<std::uint32_t> order = {a, b, c, d, e};
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(results[i]["file_no"], order[i]);
    EXPECT_EQ(results[i]["success"], true) << results[i].dump();
  }
  EXPECT_EQ(results[2]["original"], "赛马");
  EXPECT_EQ(results[2]["new_title"], "Sai-Ma");
  EXPECT_EQ(results[3]["error"], "无需转换");
  EXPECT_EQ(results[3]["original"], "");
  const auto payloads = events();
  ASSERT_EQ(payloads.size(), 5u);
  for (std::size_t i = 0; i < payloads.size(); ++i) {
    // The count runs from 1 to 5 across both units, since their songs form a single batch.
    EXPECT_EQ(Json::parse(payloads[i])["current"], i + 1);
    EXPECT_EQ(Json::parse(payloads[i])["total"], 5);
  }
  EXPECT_EQ(title_of(0, a), "Yi");
}

TEST_F(RenameCommands, WholePlayerStripSkipsAUnitThatCannotBeListed) {
  const auto a = seed(0, "Song (Live)");
  seed(1, "Card (Live)");
  connect();
  // Unit 0's walk makes 2 calls for each of slots 1 to 201; every attempt of unit 1's first
  // slot read fails.
  player_.fail_call(403, core::CoreError::usb("LIBUSB_ERROR_IO"), 4);
  const LogCapture logs;

  // Unit 1 leaves only a warning in the log and no row in the answer. "(Live)" is removed although
  // the list of custom words is empty.
  EXPECT_EQ(
      harness_.invoke("batch_strip_all_songs", R"({"customWords":[]})"),
      (Answer{true, fmt::format(R"([{{"file_no":{},"mem_unit":0,"success":true,)"
                                R"j("original":"Song (Live)","new_title":"Song","error":""}}])j",
                                a)}));
  const auto records = logs.records("vexan_desktop::commands");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], (vexan::testing::LogRecord{"vexan_desktop::commands", spdlog::level::warn,
                                                   "列出 mem_unit 1 失败: USB transport error: "
                                                   "LIBUSB_ERROR_IO"}));
}

}  // namespace
}  // namespace vexan::desktop
