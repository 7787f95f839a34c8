/*
 * Runs the download and delete commands against a simulated player, saving into a temporary folder
 * made for each test. A download is judged by its answer, its progress events, the bytes saved and
 * the names left in the folder. Failures are brought about before, during and after the transfer,
 * to show that the target path keeps its old content or stays free.
 */
#include "desktop/commands/song_file_commands.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "testing/command_harness.h"

namespace vexan::desktop {
namespace {

namespace fs = std::filesystem;
using testing::Answer;
using testing::CommandHarness;
using testing::RecordedEvent;
using vexan::testing::kPlaylistType;
using vexan::testing::SimPlayer;

// Byte i is i * 7 + 1 modulo 256, giving 1, 8, 15 and so on. The values repeat after 256 bytes, so
// zero padding or a small shift breaks a comparison.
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
    // The process id keeps parallel test runs apart, and the counter keeps the tests of one
    // process apart.
    folder_ = fs::temp_directory_path() / fmt::format("vexan-download-{}-{}", ::getpid(), n_++);
    fs::create_directories(folder_);
    song_no_ = player_.add_file(0, testing::file_info("a"), pattern(20000));
    ASSERT_TRUE(harness_.connect());
    harness_.shell().clear();
  }
  void TearDown() override {
    // Passing an error_code selects the overload that reports a failed removal instead of throwing
    // out of the teardown.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // The arguments are built as a JSON object so that the path is escaped properly whatever
  // characters the temporary folder has.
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
    // A directory iterator gives no fixed order. Comparing all the names also reveals a temporary
    // file left beside the target.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
  SimPlayer player_;
  CommandHarness harness_{&player_};
  std::uint32_t song_no_ = 0;
  // Static because the test framework builds a new fixture for each test; a plain member would
  // start at 0 every time.
  static inline int n_ = 0;
};

TEST_F(SongFileCommands, DownloadSendsAnEventPerBlockBeforeItsAnswer) {
  const fs::path target = folder_ / "a.mp3";
  EXPECT_EQ(download(song_no_, target), (Answer{true, "null"}));
  EXPECT_EQ(read_file(target), pattern(20000));

  const auto timeline = harness_.shell().timeline();
  // 20000 bytes take two blocks, 16384 and the remaining 3616, so two events come before the
  // answer.
  ASSERT_EQ(timeline.size(), 3u);
  EXPECT_EQ(timeline[0], R"(event download-progress {"transferred":16384,"total":20000})");
  EXPECT_TRUE(timeline[1].starts_with("event download-progress {\"transferred\":"));
  EXPECT_TRUE(timeline[1].ends_with(",\"total\":20000}"));
  EXPECT_EQ(timeline[2], "ok null");
  EXPECT_EQ(folder_names(), std::vector<std::string>{"a.mp3"});
}

TEST_F(SongFileCommands, DownloadReplacesAnExistingFile) {
  const fs::path target = folder_ / "a.mp3";
  // The old text is shorter than the song; the comparison below shows that none of it remains.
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
  // The file is not found, so no block is read and no event is sent.
  EXPECT_TRUE(harness_.shell().events().empty());
  EXPECT_EQ(read_file(target), core::Bytes({'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
  EXPECT_EQ(folder_names(), std::vector<std::string>{"a.mp3"});

  // A transfer that breaks off at its last call leaves it untouched as well.
  player_.clear_wire_log();
  ASSERT_TRUE(download(song_no_, folder_ / "probe.mp3").ok);
  // A complete download counts the calls one transfer makes, so that the next one can be made to
  // fail at its very last call.
  const std::size_t calls = player_.wire_log().size();
  // Removed so that the folder check at the end sees the target alone.
  fs::remove(folder_ / "probe.mp3");
  player_.fail_call(calls, core::CoreError::usb("bulk_in: pipe error"));
  const Answer broken = download(song_no_, target);
  EXPECT_FALSE(broken.ok);
  EXPECT_EQ(read_file(target), core::Bytes({'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
  EXPECT_EQ(folder_names(), std::vector<std::string>{"a.mp3"});
}

// A player that answers less than the record's size (a last block cut short, or an early end
// after which the last block it sent was padded with zeros) gives no song to save: the command
// fails with the shortfall, and the target path keeps what it held, or stays free.
TEST_F(SongFileCommands, AShortAnswerIsNeverSavedAsTheSong) {
  struct Case {
    const char* name;
    std::uint32_t record_size;
    std::size_t data_size;
    // 0: none; else the bulk read cut to 9999 bytes (slot 0's record, two answers to the read
    // request, the block's token: the fifth read is the first block)
    std::size_t truncated_read;
    const char* error;
  };
  // The first song fits in one block and loses its last byte. The second has 20000 bytes behind a
  // record that claims 50000: two blocks of 16384 arrive, so 32768 counts the zero padding and is
  // still too few.
  const Case cases[] = {
      {"last block one byte short", 10'000, 10'000, 5,
       "device error: song {} on memUnit 1 came short: got 9999 of 10000 bytes; not saved"},
      {"player ends after 20000 of 50000 bytes", 50'000, 20'000, 0,
       "device error: song {} on memUnit 1 came short: got 32768 of 50000 bytes; not saved"},
  };
  // Each case runs with and without an existing target, since a failed download must neither
  // change a file nor create one.
  for (const Case& c : cases) {
    for (const bool target_exists : {false, true}) {
      SCOPED_TRACE(fmt::format("{}, target {}", c.name, target_exists ? "exists" : "absent"));
      vexan::testing::SimFileInfo info = testing::file_info("short");
      // Slot 0 lets the search find the record at its first read, which the count of reads up to
      // the first block relies on.
      info.slot = 0;
      info.record_size = c.record_size;
      const std::uint32_t file_no = player_.add_file(1, info, pattern(c.data_size));
      const fs::path target = folder_ / "short.mp3";
      if (target_exists) std::ofstream(target) << "keep me";
      if (c.truncated_read != 0) player_.truncate_reply(c.truncated_read, 9'999);

      Json args = Json::object();
      args["fileNo"] = file_no;
      args["memUnit"] = 1;
      args["savePath"] = target.native();
      const Answer answer = harness_.invoke("download_song", to_compact_json(args));

      // The text is chosen at run time, so fmt needs fmt::runtime in place of its compile-time
      // check. Json's dump adds the quotes of the answer.
      EXPECT_EQ(answer, (Answer{false, Json(fmt::format(fmt::runtime(c.error), file_no)).dump()}));
      if (target_exists) {
        EXPECT_EQ(read_file(target), core::Bytes({'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
        EXPECT_EQ(folder_names(), std::vector<std::string>{"short.mp3"});
        fs::remove(target);
      } else {
        EXPECT_EQ(folder_names(), std::vector<std::string>{});
      }
      // Frees slot 0 for the next round's song.
      ASSERT_TRUE(player_.remove_file(1, file_no));
    }
  }
}

TEST_F(SongFileCommands, DownloadIntoAMissingFolderFailsAfterTheTransfer) {
  const Answer answer = download(song_no_, folder_ / "missing" / "a.mp3");
  EXPECT_EQ(answer, (Answer{false, "\"写入文件失败: No such file or directory\""}));
  // Both block events were sent, so the song was fully read before writing failed. The missing
  // folder is not created.
  EXPECT_EQ(harness_.shell().events().size(), 2u);
  EXPECT_EQ(folder_names(), std::vector<std::string>{});
}

TEST_F(SongFileCommands, DeleteRemovesSongsAndPlaylistsAlike) {
  // A playlist is deleted through the same command and arguments as a song.
  const auto playlist = player_.add_file(0, testing::file_info("Mix", kPlaylistType), pattern(12));
  EXPECT_EQ(harness_.invoke("delete_song", fmt::format(R"({{"fileNo":{},"memUnit":0}})", playlist)),
            (Answer{true, "null"}));
  EXPECT_EQ(harness_.invoke("delete_song", fmt::format(R"({{"fileNo":{},"memUnit":0}})", song_no_)),
            (Answer{true, "null"}));
  EXPECT_TRUE(player_.files(0).empty());
}

}  // namespace
}  // namespace vexan::desktop
