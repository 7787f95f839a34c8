/*
 * Runs batch_to_slug and batch_to_strip against a simulated player and checks four things
 * together: the result lines, the progress calls, the titles the player ends up holding, and the
 * log. The fixture owns one device and one progress list; a test seeds songs first, hands
 * recorder() to the batch, then compares. A last test covers debug_quoted, which needs no device.
 */
#include "core/rename/batch_rename.h"

#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/protocol/file_record.h"
#include "testing/log_capture.h"
#include "testing/sim_device.h"

namespace vexan::core::rename {
namespace {

using testing::LogCapture;
using testing::SimDevice;
using testing::SimFileInfo;
using Progress = std::vector<std::tuple<std::uint64_t, std::uint64_t, std::string>>;

class BatchLoops : public ::testing::Test {
 protected:
  std::uint32_t seed(std::string title) {
    return sim_.player.add_file(0, SimFileInfo{.title = std::move(title)}, Bytes(100, 1));
  }
  // Parses the record the player holds now, so a check sees what was really stored and not what
  // the batch claims. The file must exist and its record must parse, as neither result is tested
  // here.
  std::string title_of(std::uint32_t file_no) const {
    return parse_rio_file(sim_.player.file(0, file_no)->record).value().title;
  }
  RenameProgressCallback recorder() {
    return [this](std::uint64_t current, std::uint64_t total, const std::string& title) {
      progress_.emplace_back(current, total, title);
    };
  }

  SimDevice sim_;
  Progress progress_;
};

TEST_F(BatchLoops, SlugSkipsUnchangedTitlesAndGoesOnAfterAFailure) {
  const std::uint32_t horse = seed("赛马");
  const std::uint32_t plain = seed("Sai-Ma");
  const LogCapture logs;

  // The item that cannot work, number 77, stands in the middle, so the third line proves that the
  // loop went on after it.
  const auto results =
      batch_to_slug(sim_.transport, {{horse, 0, "赛马"}, {77, 0, "赛马"}, {plain, 0, "Sai-Ma"}},
                    recorder(), sim_.sleeper);

  const std::vector<BatchRenameResult> expected = {
      {horse, 0, true, "赛马", "Sai-Ma", ""},
      {77, 0, false, "赛马", "Sai-Ma",
       "device error: download_file: file 77 not found on memUnit 0 (slot iteration hit empty "
       "slot)"},
      {plain, 0, true, "Sai-Ma", "Sai-Ma", "无需转换"}};
  EXPECT_EQ(results, expected);
  // Progress counts from 1 and is reported for the failed item too. An item to be rewritten passes
  // an empty title; one left alone passes the skip text.
  EXPECT_EQ(progress_, (Progress{{1, 3, ""}, {2, 3, ""}, {3, 3, "（跳过）"}}));
  EXPECT_EQ(title_of(horse), "Sai-Ma");

  const auto records = logs.records("vexan_core::api::rename");
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.front().message, "batch_to_slug: start, 3 items");
  EXPECT_EQ(records.back().message, "batch_to_slug: skipping (no change)");
  // The item's own line comes just before the skip line, hence the last but one record.
  EXPECT_EQ(records[records.size() - 2].message,
            fmt::format(R"(batch_to_slug: [3/3] file_no={} mem_unit=0 title="Sai-Ma" -> )"
                        R"(new_title="Sai-Ma")",
                        plain));
}

// A rename that stood but left a playlist naming the old number says so on its line.
TEST_F(BatchLoops, APlaylistLeftBehindByAFallbackIsNotedOnASuccessfulLine) {
  const std::uint32_t song = seed("赛马");
  // The playlist is on the other unit and its single byte does not parse. The song must get a new
  // number for this to matter, which the next line brings about by making the overwrite keep the
  // old title.
  const std::uint32_t broken = sim_.player.add_playlist(1, "broken", Bytes{'X'});
  sim_.player.set_ignore_overwrite_title(true);

  const auto results = batch_to_slug(sim_.transport, {{song, 0, "赛马"}}, recorder(), sim_.sleeper);

  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].success);
  EXPECT_EQ(results[0].new_title, "Sai-Ma");
  // Only the start is compared, because the new file number follows it.
  EXPECT_TRUE(
      results[0].error.starts_with("已改写，但歌单未能指向新文件：device error: "
                                   "playlists not updated to file_no="))
      << results[0].error;
  EXPECT_NE(results[0].error.find(fmt::format("playlist {} on memUnit 1: parse error", broken)),
            std::string::npos)
      << results[0].error;
}

TEST_F(BatchLoops, StripUsesAllRemovalsAndTheStopWordsAndLogsNothing) {
  const std::uint32_t song = seed("Song 【MV】 live");
  const std::uint32_t tag = seed("【MV】");
  const LogCapture logs;

  const auto results = batch_to_strip(
      sim_.transport, {{song, 0, "Song 【MV】 live"}, {tag, 0, "【MV】"}, {song, 0, "Plain"}},
      {"live"}, recorder(), sim_.sleeper);

  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].new_title, "Song");
  EXPECT_TRUE(results[1].success);
  EXPECT_EQ(results[1].new_title, "");
  // A title made of nothing but a removed part becomes empty, and that counts as a success and is
  // stored.
  EXPECT_EQ(title_of(tag), "");
  EXPECT_EQ(results[2].error, "无需去词");
  EXPECT_TRUE(logs.records("vexan_core::api::rename").size() > 0);  // the rewrites' own lines
  for (const auto& record : logs.records("vexan_core::api::rename")) {
    // rfind with position 0 can match only at the start, so this says that no line begins with the
    // prefix.
    EXPECT_NE(record.message.rfind("batch_to_", 0), 0u) << record.message;
  }
}

TEST_F(BatchLoops, AnEmptyListAnswersNothingAndReportsNothing) {
  EXPECT_TRUE(batch_to_slug(sim_.transport, {}, recorder(), sim_.sleeper).empty());
  EXPECT_TRUE(progress_.empty());
  EXPECT_TRUE(sim_.wire().empty());
}

TEST(DebugQuoted, EscapesQuotesBackslashesAndControlCharacters) {
  EXPECT_EQ(debug_quoted("a\"b\\c\nd\te\x01歌"), "\"a\\\"b\\\\c\\nd\\te\\u{1}歌\"");
}

}  // namespace
}  // namespace vexan::core::rename
