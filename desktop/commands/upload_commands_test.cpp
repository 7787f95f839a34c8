/*
 * Runs the upload commands end to end against a simulated player. A test writes a small MP3 into
 * its own temporary folder, sends the command as JSON text through the harness, then compares the
 * answer, the shell's event timeline, the stored files and the cached unit walks. Cache checks
 * fill both units first, so one emptied entry beside one kept entry shows which unit the command
 * touched. Some refusals are also checked against the wire log, to show how far a command got
 * before it gave up.
 */
#include "desktop/commands/upload_commands.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "testing/command_harness.h"
#include "testing/mpeg_audio.h"
#include "testing/temp_folder.h"
#include "testing/wire_summary.h"

namespace vexan::desktop {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Answer;
using testing::CommandHarness;
using vexan::testing::SimPlayer;

class UploadCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side apart. The counter separates the
    // fixtures inside one process, and has to be static because every test gets a new fixture
    // object.
    folder_ = fs::temp_directory_path() / fmt::format("vexan-upload-{}-{}", ::getpid(), n_++);
    fs::create_directories(folder_);
    ASSERT_TRUE(harness_.connect());
    // Drops whatever connecting left in the shell, so a timeline compared later starts with the
    // test's own first command.
    harness_.shell().clear();
  }
  void TearDown() override {
    // With an error code remove_all does not throw for a file system error, so a folder that
    // cannot be deleted does not fail the test.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // An MP3 file without a tag: all of it is audio (none for 0 bytes).
  std::string song_file(const std::string& name, std::size_t audio_bytes) {
    const fs::path path = folder_ / name;
    vexan::testing::write_file(
        path, audio_bytes == 0 ? core::Bytes{} : vexan::testing::mpeg_audio(audio_bytes));
    return path.native();
  }

  Answer upload(const std::string& path, int unit, const std::string& text_opts = "null") {
    Json args = Json::object();
    args["path"] = path;
    args["memUnit"] = unit;
    args["textOpts"] = Json::parse(text_opts);
    return harness_.invoke("upload_song", to_compact_json(args));
  }

  Answer upload_batch(const std::vector<std::string>& paths, int unit) {
    Json args = Json::object();
    args["paths"] = paths;
    args["memUnit"] = unit;
    // "textOpts" is left out here, while upload() sends it as null by default, so the two helpers
    // cover both ways of giving no options.
    return harness_.invoke("upload_song_batch", to_compact_json(args));
  }

  void fill_cache() {
    // An empty walk still counts as filled, so the cache tests need no songs on the player.
    core::UnitWalkCache& cache = harness_.device_state().walks();
    cache.store(0, std::vector<core::RioFile>{});
    cache.store(1, std::vector<core::RioFile>{});
  }

  static std::string progress(std::uint32_t transferred, std::uint32_t total) {
    // Doubled braces are fmt's escape for single ones: progress(16384, 40000) gives the line event
    // upload-progress {"transferred":16384,"total":40000}.
    return fmt::format(R"(event upload-progress {{"transferred":{},"total":{}}})", transferred,
                       total);
  }

  fs::path folder_;
  // Must stay above harness_, which takes its address: members are built in this order and
  // destroyed in reverse, so the player outlives the harness.
  SimPlayer player_;
  CommandHarness harness_{&player_};
  static inline int n_ = 0;
};

TEST_F(UploadCommands, UploadSendsThreeEventsForFortyThousandBytesThenItsNumber) {
  fill_cache();
  const std::string path = song_file("Song.mp3", 40000);
  const Answer answer = upload(path, 0);
  ASSERT_TRUE(answer.ok) << answer.json;
  ASSERT_EQ(player_.files(0).size(), 1u);
  EXPECT_EQ(answer.json, std::to_string(player_.files(0).front().file_no));
  // The count is cumulative and a block has 16384 bytes: 40000 is two full blocks and 7232 bytes,
  // so the events say 16384, 32768 and 40000. The "ok" entry comes last because no event may
  // follow the answer.
  EXPECT_EQ(harness_.shell().timeline(),
            (std::vector<std::string>{progress(16384, 40000), progress(32768, 40000),
                                      progress(40000, 40000), "ok " + answer.json}));
  EXPECT_FALSE(harness_.device_state().walks().filled(0));
  EXPECT_TRUE(harness_.device_state().walks().filled(1));
}

TEST_F(UploadCommands, OneBlockGivesOneEventAndNoAudioGivesNone) {
  // Exactly one block: the end of the audio on a block boundary must not add a second event for an
  // empty rest.
  ASSERT_TRUE(upload(song_file("one.mp3", 16384), 0).ok);
  EXPECT_EQ(harness_.shell().events().size(), 1u);
  harness_.shell().clear();
  const Answer empty = upload(song_file("empty.mp3", 0), 0);
  EXPECT_TRUE(harness_.shell().events().empty()) << empty.json;
}

TEST_F(UploadCommands, FailedUploadIsReadAgainOnItsUnitOnly) {
  fill_cache();
  // Far too little room for the song. The text expected below asks for 42048 bytes, 2048 more than
  // the 40000 in the file.
  player_.set_memory_size(1, 4096);
  const Answer answer = upload(song_file("big.mp3", 40000), 1);
  EXPECT_FALSE(answer.ok);
  EXPECT_TRUE(answer.json.starts_with("\"device error: 存储空间不足：需要 42048 字节"))
      << answer.json;
  // Every attempt to change a unit may have changed it: its walk goes, the other unit's stays.
  EXPECT_FALSE(harness_.device_state().walks().filled(1));
  EXPECT_TRUE(harness_.device_state().walks().filled(0));
  // The refusal comes before the first block is reported, so the page sees no progress for it.
  EXPECT_TRUE(harness_.shell().events().empty());
}

TEST_F(UploadCommands, TitleOptionsAreApplied) {
  // The parenthesised part goes, which leaves "Song". The unknown key "ignored" must not make the
  // command fail.
  ASSERT_TRUE(upload(song_file("Song (Live).mp3", 100), 0,
                     R"({"applyStrip":true,"stripParentheses":true,"ignored":1})")
                  .ok);
  // An empty object switches nothing on, so this title keeps its parentheses.
  ASSERT_TRUE(upload(song_file("Other (Live).mp3", 100), 0, "{}").ok);
  const auto files = player_.files(0);
  ASSERT_EQ(files.size(), 2u);
  auto title_of = [](const vexan::testing::SimFile& file) {
    // The title is read from byte 256 of the record up to the first zero byte, so it must be
    // zero-terminated there.
    return std::string(reinterpret_cast<const char*>(file.record.data() + 256));
  };
  EXPECT_EQ(title_of(files[0]), "Song");
  EXPECT_EQ(title_of(files[1]), "Other (Live)");

  // "textOpts" as a whole may be null, but an option inside it may not: a key that is present
  // needs a boolean.
  EXPECT_EQ(upload(song_file("x.mp3", 100), 0, R"({"applySlug":null})").json,
            "\"invalid args `textOpts` for command `upload_song`: invalid type: null, expected a "
            "boolean\"");
}

TEST_F(UploadCommands, BatchAnswersOneResultPerPathAndEmptiesTheCacheOnce) {
  fill_cache();
  const std::string first = song_file("a.mp3", 20000);
  // Never written to disk, so the middle entry fails at reading and the batch has to go on to the
  // third.
  const std::string missing = (folder_ / "gone.mp3").native();
  const std::string third = song_file("c.mp3", 100);
  const Answer answer = upload_batch({first, missing, third}, 0);
  ASSERT_TRUE(answer.ok);
  const Json results = Json::parse(answer.json);
  ASSERT_EQ(results.size(), 3u);
  const auto files = player_.files(0);
  ASSERT_EQ(files.size(), 2u);
  // Compared as text, so the order of the keys is checked along with their values.
  EXPECT_EQ(to_compact_json(results[0]),
            fmt::format(R"({{"path":{},"success":true,"file_no":{},"error":""}})",
                        to_compact_json(Json(first)), files[0].file_no));
  EXPECT_EQ(results[1]["path"], missing);
  EXPECT_EQ(results[1]["success"], false);
  EXPECT_EQ(results[1]["file_no"], -1);
  EXPECT_TRUE(results[1]["error"].get<std::string>().starts_with("读取文件失败: "));
  // The failed entry stored nothing, so the third path's song is the second file on the player.
  EXPECT_EQ(results[2]["file_no"], files[1].file_no);
  EXPECT_FALSE(harness_.device_state().walks().filled(0));
  EXPECT_TRUE(harness_.device_state().walks().filled(1));

  // Each file has its own run of events, all before the answer.
  EXPECT_EQ(harness_.shell().timeline(),
            (std::vector<std::string>{progress(16384, 20000), progress(20000, 20000),
                                      progress(100, 100), "ok " + answer.json}));
}

TEST_F(UploadCommands, EmptyBatchStillEmptiesTheCache) {
  fill_cache();
  // With a device connected an empty list is a success with no results, not an error.
  EXPECT_EQ(upload_batch({}, 1), (Answer{true, "[]"}));
  EXPECT_FALSE(harness_.device_state().walks().filled(1));
  EXPECT_TRUE(harness_.device_state().walks().filled(0));
}

TEST_F(UploadCommands, WithoutDeviceNothingIsReadOrCleared) {
  ASSERT_TRUE(harness_.invoke("close_device").ok);
  // Filled after the close, so nothing that closing does to the cache can decide the check at the
  // end.
  fill_cache();
  // The file is readable audio, so the refusal can only come from the missing device.
  EXPECT_EQ(upload(song_file("a.mp3", vexan::testing::kShortestMpegAudio), 0),
            (Answer{false, "\"设备未连接\""}));
  // The device is required even when there is nothing to upload, although the same empty batch
  // succeeds once connected.
  EXPECT_EQ(upload_batch({}, 0), (Answer{false, "\"设备未连接\""}));
  EXPECT_TRUE(harness_.device_state().walks().filled(0));
}

TEST_F(UploadCommands, CloseDuringAnUploadWaitsForIt) {
  const std::string path = song_file("a.mp3", 40000);
  // Has to be armed before the command starts, or the upload could run past the point where it
  // should be held.
  harness_.bus().latch().arm();
  auto uploading =
      harness_.start("upload_song_batch", to_compact_json(Json{{"paths", {path}}, {"memUnit", 0}}));
  // From here the upload is inside a device call and holds the lock. Without this wait the close
  // could get the lock first.
  ASSERT_TRUE(harness_.bus().latch().wait_reached());
  auto closing = harness_.start("close_device");
  // Its answer is collected but not compared, because it may get the lock before or after the
  // close. Only the waiting matters.
  auto connected = harness_.start("is_connected");
  EXPECT_EQ(closing.wait_for(100ms), std::future_status::timeout);
  EXPECT_EQ(connected.wait_for(10ms), std::future_status::timeout);

  // Must come before the first get(), which would otherwise wait for an upload that cannot go on.
  harness_.bus().latch().release();
  const Answer uploaded = uploading.get();
  EXPECT_TRUE(Json::parse(uploaded.json)[0]["success"].get<bool>()) << uploaded.json;
  EXPECT_EQ(closing.get(), (Answer{true, "null"}));
  (void)connected.get();
  EXPECT_EQ(player_.files(0).size(), 1u);
}

// The requests that write to the player (upload, overwrite, delete), in wire order.
std::vector<std::string> writes(const SimPlayer& player) {
  std::vector<std::string> lines;
  // Requests that only look at the player are dropped here, so a test can demand an empty list
  // even if the command queried the unit first.
  for (const std::string& line : vexan::testing::wire_summary(player.wire_log())) {
    for (const char* request : {"control_in 0x6c", "control_in 0x88", "control_in 0x78"}) {
      if (line.starts_with(request)) lines.push_back(line);
    }
  }
  return lines;
}

// Fills unit 1's slots 1 to `files` with songs, the last one a playlist when asked.
void fill_unit(SimPlayer& player, std::uint16_t files, bool last_is_playlist) {
  player.set_wire_logging(false);
  for (std::uint16_t slot = 1; slot <= files; ++slot) {
    vexan::testing::SimFileInfo info;
    info.name = fmt::format("D:\\{}.mp3", slot);
    info.slot = slot;
    if (last_is_playlist && slot == files) info.type = vexan::testing::kPlaylistType;
    player.add_file(1, info, core::Bytes(10, 1));
  }
  player.set_wire_logging(true);
}

// A unit whose 3000 slots are taken, by songs or by songs and a playlist, refuses one more song
// with the limit's text before anything that writes is sent, however fresh the song list is,
// for a single upload and for every file of a batch; no stored file changes.
TEST_F(UploadCommands, AFullUnitRefusesOneMoreSongAndKeepsEveryFile) {
  // The playlist takes a slot like a song, so both mixes reach the limit of 3000.
  for (const bool with_playlist : {false, true}) {
    SCOPED_TRACE(with_playlist ? "2999 songs and a playlist" : "3000 songs");
    // A new player for each round, because the slots filled in the first round would still be
    // taken in the second.
    SimPlayer player;
    CommandHarness harness{&player};
    ASSERT_TRUE(harness.connect());
    fill_unit(player, 3000, with_playlist);
    const auto before = player.files(1);
    const std::string path = song_file("one-more.mp3", 1000);
    const std::string refusal = fmt::format(
        R"json({{"path":{},"success":false,"file_no":-1,"error":"设备文件数已达上限 (3000)"}})json",
        Json(path).dump());

    // The first pass starts without a listing by the page, the second right after one, so the
    // limit must hold in both states.
    for (const bool listed : {false, true}) {
      if (listed) {
        ASSERT_TRUE(harness.invoke("list_songs", R"({"memUnit":1})").ok);
      }
      player.clear_wire_log();
      Json args = Json::object();
      args["path"] = path;
      args["memUnit"] = 1;
      EXPECT_EQ(harness.invoke("upload_song", to_compact_json(args)),
                (Answer{false, "\"设备文件数已达上限 (3000)\""}));
      Json batch = Json::object();
      batch["paths"] = std::vector<std::string>{path, path, path};
      batch["memUnit"] = 1;
      EXPECT_EQ(harness.invoke("upload_song_batch", to_compact_json(batch)).json,
                fmt::format("[{0},{0},{0}]", refusal));
      EXPECT_EQ(writes(player), std::vector<std::string>{});
    }
    const auto after = player.files(1);
    ASSERT_EQ(after.size(), before.size());
    // Both the record and the audio of each file are compared, since a refused upload may touch
    // neither.
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].record, before[i].record);
      EXPECT_EQ(after[i].data, before[i].data);
    }
    // Another unit is not refused.
    Json other = Json::object();
    other["path"] = path;
    other["memUnit"] = 0;
    EXPECT_TRUE(harness.invoke("upload_song", to_compact_json(other)).ok);
  }
}

// Each file of a batch is checked before it is sent: into 2999 files the first of three fits
// and the other two are refused without a write request.
TEST_F(UploadCommands, ABatchThatFillsTheUnitRefusesTheFilesAfterTheLastSlot) {
  fill_unit(player_, 2999, false);
  player_.clear_wire_log();
  const std::string path = song_file("more.mp3", 1000);

  const Answer answer = upload_batch({path, path, path}, 1);

  ASSERT_TRUE(answer.ok);
  const Json results = Json::parse(answer.json);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0]["success"], true);
  for (const std::size_t i : {1, 2}) {
    EXPECT_EQ(results[i]["success"], false);
    EXPECT_EQ(results[i]["error"], "设备文件数已达上限 (3000)");
  }
  // One upload request for three paths: the first song takes slot 3000, and the other two are
  // turned away before theirs.
  EXPECT_EQ(writes(player_), std::vector<std::string>{"control_in 0x6c 1 0"});
  EXPECT_EQ(player_.files(1).size(), 3000u);
}

// An empty file is no song: it is refused before anything reaches the player.
TEST_F(UploadCommands, AnEmptyFileIsRefusedBeforeAnythingIsSent) {
  const std::string empty = song_file("empty.mp3", 0);
  const std::string song = song_file("song.mp3", 100);
  player_.clear_wire_log();

  EXPECT_EQ(upload(empty, 0), (Answer{false, "\"文件数据为空\""}));
  // The whole log must be empty, which is stricter than writes(): not even a query may go out for
  // an empty file.
  EXPECT_TRUE(player_.wire_log().empty());

  const Answer batch = upload_batch({empty, song}, 0);
  ASSERT_TRUE(batch.ok);
  const Json results = Json::parse(batch.json);
  EXPECT_EQ(results[0]["error"], "文件数据为空");
  EXPECT_EQ(results[1]["success"], true);
  ASSERT_EQ(player_.files(0).size(), 1u);
  EXPECT_EQ(player_.files(0)[0].data, vexan::testing::mpeg_audio(100));
}

// The file system reads a path only up to U+0000: "ok.mp3\0.txt" would upload ok.mp3 (or
// write, walk or keep another path than the one given). Every local path argument refuses it
// before the body runs.
TEST_F(UploadCommands, LocalPathsWithANulCharacterAreRefusedBeforeAnyWork) {
  const std::string real = song_file("ok.mp3", 100);
  // The zero character is added as a string of length one, because a literal containing it would
  // be cut off there when appended.
  const std::string with_nul = real + std::string(1, '\0') + ".txt";
  const struct {
    std::string command;
    std::string key;
    Json args;
  } cases[] = {
      {"upload_song", "path", {{"path", with_nul}, {"memUnit", 0}}},
      {"upload_song_batch", "paths", {{"paths", {real, with_nul}}, {"memUnit", 0}}},
      {"download_song", "savePath", {{"fileNo", 1}, {"memUnit", 0}, {"savePath", with_nul}}},
      {"expand_paths", "paths", {{"paths", {with_nul}}}},
      {"add_sync_rule", "localPath", {{"localPath", with_nul}, {"memUnit", 0}}},
  };
  for (const auto& c : cases) {
    const std::size_t wire_before = player_.wire_log().size();
    const Answer answer = harness_.invoke(c.command, to_compact_json(c.args));
    EXPECT_EQ(answer, (Answer{false, to_compact_json(Json(fmt::format(
                                         "invalid args `{}` for command `{}`: path contains a "
                                         "NUL character",
                                         c.key, c.command)))}))
        << c.command;
    EXPECT_EQ(player_.wire_log().size(), wire_before) << c.command;
  }
  EXPECT_TRUE(player_.files(0).empty());
  // Still 100 bytes, so the refused download did not write over the file its path would have been
  // cut down to.
  EXPECT_EQ(fs::file_size(real), 100u);
}

}  // namespace
}  // namespace vexan::desktop
