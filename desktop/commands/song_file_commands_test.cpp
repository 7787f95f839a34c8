#include "desktop/commands/song_file_commands.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "desktop/testing_harness.h"

namespace vexan::desktop {
namespace {

namespace fs = std::filesystem;
using testing::Answer;
using testing::CommandHarness;
using testing::RecordedEvent;
using vexan::testing::kPlaylistType;
using vexan::testing::SimPlayer;

core::Bytes pattern(std::size_t n) {
  core::Bytes bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return bytes;
}

core::Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return core::Bytes(std::istreambuf_iterator<char>(in), {});
}

class SongFileCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / fmt::format("vexan-download-{}-{}", ::getpid(), n_++);
    fs::create_directories(folder_);
    song_no_ = player_.add_file(0, testing::file_info("a"), pattern(20000));
    ASSERT_TRUE(harness_.connect());
    harness_.shell().clear();
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  Answer download(std::uint32_t file_no, const fs::path& target) {
    Json args = Json::object();
    args["fileNo"] = file_no;
    args["memUnit"] = 0;
    args["savePath"] = target.native();
    return harness_.invoke("download_song", to_compact_json(args));
  }

  // Files in the folder, by name.
  std::vector<std::string> folder_names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
  SimPlayer player_;
  CommandHarness harness_{&player_};
  std::uint32_t song_no_ = 0;
  static inline int n_ = 0;
};

TEST_F(SongFileCommands, DownloadSendsAnEventPerBlockBeforeItsAnswer) {
  const fs::path target = folder_ / "a.mp3";
  EXPECT_EQ(download(song_no_, target), (Answer{true, "null"}));
  EXPECT_EQ(read_file(target), pattern(20000));

  const auto timeline = harness_.shell().timeline();
  ASSERT_EQ(timeline.size(), 3u);
  EXPECT_EQ(timeline[0], R"(event download-progress {"transferred":16384,"total":20000})");
  EXPECT_TRUE(timeline[1].starts_with("event download-progress {\"transferred\":"));
  EXPECT_TRUE(timeline[1].ends_with(",\"total\":20000}"));
  EXPECT_EQ(timeline[2], "ok null");
  EXPECT_EQ(folder_names(), std::vector<std::string>{"a.mp3"});
}

TEST_F(SongFileCommands, DownloadReplacesAnExistingFile) {
  const fs::path target = folder_ / "a.mp3";
  std::ofstream(target) << "an older and much longer text than nothing";
  EXPECT_EQ(download(song_no_, target), (Answer{true, "null"}));
  EXPECT_EQ(read_file(target), pattern(20000));
  EXPECT_EQ(folder_names(), std::vector<std::string>{"a.mp3"});
}

TEST_F(SongFileCommands, FailedDownloadLeavesTheLocalFileUntouched) {
  const fs::path target = folder_ / "a.mp3";
  std::ofstream(target) << "keep me";
  EXPECT_EQ(download(99, target),
            (Answer{false,
                    "\"device error: download_file: file 99 not found on memUnit 0 (slot "
                    "iteration hit empty slot)\""}));
  EXPECT_TRUE(harness_.shell().events().empty());
  EXPECT_EQ(read_file(target), core::Bytes({'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
  EXPECT_EQ(folder_names(), std::vector<std::string>{"a.mp3"});

  // A transfer that breaks off at its last call leaves it untouched as well.
  player_.clear_wire_log();
  ASSERT_TRUE(download(song_no_, folder_ / "probe.mp3").ok);
  const std::size_t calls = player_.wire_log().size();
  fs::remove(folder_ / "probe.mp3");
  player_.fail_call(calls, core::CoreError::usb("bulk_in: pipe error"));
  const Answer broken = download(song_no_, target);
  EXPECT_FALSE(broken.ok);
  EXPECT_EQ(read_file(target), core::Bytes({'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
  EXPECT_EQ(folder_names(), std::vector<std::string>{"a.mp3"});
}

TEST_F(SongFileCommands, DownloadIntoAMissingFolderFailsAfterTheTransfer) {
  const Answer answer = download(song_no_, folder_ / "missing" / "a.mp3");
  EXPECT_EQ(answer, (Answer{false, "\"写入文件失败: No such file or directory\""}));
  EXPECT_EQ(harness_.shell().events().size(), 2u);
  EXPECT_EQ(folder_names(), std::vector<std::string>{});
}

TEST_F(SongFileCommands, DeleteRemovesSongsAndPlaylistsAlike) {
  const auto playlist = player_.add_file(0, testing::file_info("Mix", kPlaylistType), pattern(12));
  EXPECT_EQ(harness_.invoke("delete_song", fmt::format(R"({{"fileNo":{},"memUnit":0}})", playlist)),
            (Answer{true, "null"}));
  EXPECT_EQ(harness_.invoke("delete_song", fmt::format(R"({{"fileNo":{},"memUnit":0}})", song_no_)),
            (Answer{true, "null"}));
  EXPECT_TRUE(player_.files(0).empty());
}

}  // namespace
}  // namespace vexan::desktop
