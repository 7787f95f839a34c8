// Every writer of a song meets a file that holds no MPEG audio the same way: a text file named
// .mp3 is refused with the upload's own text before anything is written, and the player keeps
// what it held.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/protocol/fidl.h"
#include "core/upload/upload_song_data.h"
#include "desktop/framework/json_text.h"
#include "sync/sync_test_config.h"
#include "testing/command_harness.h"
#include "testing/mpeg_audio.h"
#include "testing/temp_folder.h"
#include "testing/wire_summary.h"
#include "webdav/dav_share.h"
#include "webdav/request_dispatcher.h"

namespace vexan::desktop {
namespace {

namespace fs = std::filesystem;
using testing::Answer;
using testing::CommandHarness;
using vexan::testing::SimPlayer;

// A text file a user's folder may hold under a song's name.
core::Bytes text_file() {
  std::string text = "This file is corrupt.\n";
  for (int i = 0; i < 200; ++i) text += fmt::format("line {} of a text that is no song\n", i);
  return core::Bytes(text.begin(), text.end());
}

// Whether a wire call only reads: a memory record, a file slot, or a reply.
bool only_reads(const std::string& call) {
  return call.starts_with("control_in 0x68 ") || call.starts_with("control_in 0x69 ") ||
         call.starts_with("bulk_in ");
}

// What the player holds, unit by unit.
std::vector<std::vector<vexan::testing::SimFile>> held(const SimPlayer& player) {
  return {player.files(0), player.files(1)};
}

bool same_files(const std::vector<vexan::testing::SimFile>& a,
                const std::vector<vexan::testing::SimFile>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].file_no != b[i].file_no || a[i].record != b[i].record || a[i].data != b[i].data) {
      return false;
    }
  }
  return true;
}

// A player with a song and a playlist on internal memory, connected through the command layer,
// and a folder that holds the song and a text file named .mp3.
struct World {
  World() {
    player.add_file(0, vexan::testing::file_info("keep"), vexan::testing::mpeg_audio(3000));
    player.add_playlist(0, "mix", core::serialize_fidl({}));
    fs::create_directories(folder());
    vexan::testing::write_file(folder() / "keep.mp3", vexan::testing::mpeg_audio(3000));
    vexan::testing::write_file(corrupt(), text_file());
    config.write_rules(
        fmt::format(R"([{{"id":"r1","local_path":{},"mem_unit":0,"playlist_file_no":null}}])",
                    Json(folder().native()).dump()));
  }

  fs::path folder() const { return config.root() / "music"; }
  fs::path corrupt() const { return folder() / "q08_corrupt.mp3"; }

  // The WebDAV share's answer to a PUT of the text file: status and body.
  std::string put(std::string_view url) {
    webdav::DavShare share{harness.monotonic};
    const core::Bytes body = text_file();
    const webdav::DavResponse answer =
        webdav::handle_request(webdav::DavRequest{.method = "PUT", .url = url, .body = body},
                               harness.device_state(), share);
    return fmt::format("{} {}", answer.status, answer.body_text());
  }

  sync::testing::TempConfigHome config;
  SimPlayer player;
  CommandHarness harness{&player};
};

TEST(UploadRefusesNonMpeg, EveryWriterRefusesATextFileNamedMp3BeforeWriting) {
  const std::string text(core::kNotMpegText);
  const struct {
    const char* writer;
    std::function<std::string(World&)> write;
    std::string answer;
  } writers[] = {
      {"the page's upload of one file",
       [](World& w) {
         return w.harness
             .invoke("upload_song",
                     to_compact_json(Json{{"path", w.corrupt().native()}, {"memUnit", 0}}))
             .json;
       },
       Json(text).dump()},
      {"the page's upload of a dropped folder's files",
       [](World& w) {
         const Json answer = Json::parse(
             w.harness
                 .invoke("upload_song_batch",
                         to_compact_json(Json{{"paths", {w.corrupt().native()}}, {"memUnit", 0}}))
                 .json);
         return fmt::format("{} {} {}", answer.size(), answer[0]["success"].dump(),
                            answer[0]["error"].get<std::string>());
       },
       "1 false " + text},
      {"a sync run",
       [](World& w) { return w.harness.invoke("run_sync", R"({"ruleId":"r1"})").json; },
       R"({"added":[],"deleted":[],"skipped":["keep.mp3"],"errors":[)" +
           Json("上传 q08_corrupt.mp3 失败: " + text).dump() + "]}"},
      {"a WebDAV PUT of a new song",
       [](World& w) { return w.put("/歌曲/内置存储/q08_corrupt.mp3"); }, "415 上传失败: " + text},
      {"a WebDAV PUT onto a stored song", [](World& w) { return w.put("/歌曲/内置存储/keep.mp3"); },
       "415 上传失败: " + text},
      {"a WebDAV PUT into a playlist", [](World& w) { return w.put("/歌单/mix"); },
       "415 上传失败: " + text},
  };
  for (const auto& writer : writers) {
    SCOPED_TRACE(writer.writer);
    World world;
    ASSERT_TRUE(world.harness.connect());
    const auto before = held(world.player);
    world.player.clear_wire_log();
    world.harness.shell().clear();

    EXPECT_EQ(writer.write(world), writer.answer);

    for (const std::string& call : vexan::testing::wire_summary(world.player.wire_log())) {
      EXPECT_TRUE(only_reads(call)) << call;
    }
    const auto after = held(world.player);
    for (std::size_t unit = 0; unit < after.size(); ++unit) {
      EXPECT_TRUE(same_files(after[unit], before[unit])) << "unit " << unit;
    }
    EXPECT_TRUE(world.harness.shell().events().empty()) << "no progress of a transfer";
  }
}

}  // namespace
}  // namespace vexan::desktop
