/*
 * Uploads files from a temporary folder to a simulated player and checks what a caller can see:
 * the stored record and audio, the progress calls, the log lines and the order of USB calls. The
 * fixture's helper uploads to unit 0 and collects progress in a shared list. Failures are placed
 * at each stage in turn, from the file read through the checks and the transfer to the search for
 * the new number, to show what has been sent by then and that an abort goes out exactly once. The
 * batch tests then show that one file's failure stays its own.
 */
#include "core/upload/upload_mp3.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/id3/id3_test_tag.h"
#include "core/protocol/byte_order.h"
#include "core/upload/upload_song_data.h"
#include "testing/log_capture.h"
#include "testing/mpeg_audio.h"
#include "testing/sim_device.h"
#include "testing/temp_folder.h"

namespace vexan::core {
namespace {

namespace fs = std::filesystem;
using core::testing::id3_frame;
using core::testing::id3_tag;
using core::testing::utf8_text;
using vexan::testing::FixedClock;
using vexan::testing::LogCapture;
using vexan::testing::LogRecord;
using vexan::testing::mpeg_audio;
using vexan::testing::SimDevice;
using vexan::testing::TempFolder;
using Progress = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

constexpr const char* kTarget = "vexan_core::api::upload";
constexpr std::uint32_t kNow = 1'700'000'000;

Bytes song_tag() {
  return id3_tag({id3_frame("TIT2", utf8_text("Song")), id3_frame("TPE1", utf8_text("Artist")),
                  id3_frame("TALB", utf8_text("Album"))},
                 256);
}

// The tag, then `audio_size` bytes of audio.
Bytes tagged_song(std::size_t audio_size) {
  // The audio follows the tag directly, so the bytes expected on the player are those from
  // tag_size() to the end.
  Bytes data = song_tag();
  const Bytes audio = mpeg_audio(audio_size);
  data.insert(data.end(), audio.begin(), audio.end());
  return data;
}

std::size_t tag_size() {
  return song_tag().size();
}

class UploadMp3 : public ::testing::Test {
 protected:
  Result<StoredFile> upload(const fs::path& path, const UploadTextOptions& options = {}) {
    return upload_mp3(sim.transport, 0, path, options, record_progress(), sim.sleeper, clock);
  }
  ProgressCallback record_progress() {
    // The callback holds the fixture's address and only appends, so a batch leaves the entries of
    // all its files in one list, in the order they came.
    return [this](std::uint32_t done, std::uint32_t total) { progress.emplace_back(done, total); };
  }
  // The lines of the wire log from the first one that starts with `prefix`.
  std::vector<std::string> wire_from(const std::string& prefix) const {
    const std::vector<std::string> lines = sim.wire();
    // When no line starts with the prefix, the search ends at the end of the log and the answer is
    // empty.
    const auto first = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.starts_with(prefix);
    });
    return {first, lines.end()};
  }

  SimDevice sim;
  // The clock stands still, so a record's modification date can be compared with kNow exactly.
  const FixedClock clock = FixedClock::at_unix_seconds(kNow);
  const TempFolder folder;
  Progress progress;
};

TEST_F(UploadMp3, SendsTheAudioAfterTheTagUnderTheTagsTextsWithProgress) {
  const Bytes song = tagged_song(40000);
  const fs::path path = folder.write("song.mp3", song);
  // The capture has to exist before the upload starts, or the first lines would be missed.
  const LogCapture logs;

  const Result<StoredFile> file_no = upload(path);

  ASSERT_TRUE(file_no.ok()) << file_no.error().display();
  const auto files = sim.player.files(0);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(*file_no, (StoredFile{.file_no = files[0].file_no, .identified = true}));
  // The tag is cut off before sending; its texts reach the player only through the record.
  EXPECT_EQ(files[0].data,
            Bytes(song.begin() + static_cast<std::ptrdiff_t>(tag_size()), song.end()));
  const Result<RioFile> stored = parse_rio_file(files[0].record);
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(stored->name, "D:\\song.mp3");
  EXPECT_EQ(stored->title, "Song");
  EXPECT_EQ(stored->artist, "Artist");
  EXPECT_EQ(stored->album, "Album");
  EXPECT_EQ(stored->size, 40000u);
  EXPECT_EQ(stored->mod_date, kNow);
  EXPECT_EQ(stored->type, kFileTypeMpg3);
  // 40000 bytes go in blocks of 16384: two full ones reach 32768 and the last brings 7232. The
  // final call reports the audio's true end, not a full third block.
  EXPECT_EQ(progress, (Progress{{16384, 40000}, {32768, 40000}, {40000, 40000}}));
  // The read of the last file slot and the memory query come before the first write.
  const std::vector<std::string> wire = sim.wire();
  // The length is checked first because the next step copies five lines from the start of the log.
  ASSERT_GE(wire.size(), 5u);
  EXPECT_EQ(
      std::vector<std::string>(wire.begin(), wire.begin() + 5),
      (std::vector<std::string>{"control_in 0x69 0 3000", "bulk_in 2048", "control_in 0x68 0 0",
                                "bulk_in 256", "control_in 0x6c 0 0"}));
  // A successful upload ends without an abort.
  EXPECT_EQ(sim.player.aborts(), 0u);

  const std::vector<LogRecord> expected = {
      {kTarget, spdlog::level::info,
       fmt::format("upload_mp3: start mem_unit=0 path={} name=song.mp3", path.string())},
      {kTarget, spdlog::level::info,
       fmt::format("upload_mp3: file read {} bytes, building header", song.size())},
      {kTarget, spdlog::level::info,
       fmt::format("upload_mp3: header built id3v2_size={} audio_size=40000 title=Song "
                   "mod_date={}",
                   tag_size(), kNow)},
      {kTarget, spdlog::level::info, "upload_mp3: precheck passed, starting USB upload"},
      {kTarget, spdlog::level::info,
       fmt::format("upload_mp3: success file_no={} name=song.mp3", file_no->file_no)}};
  // The whole list is compared, so a missing, extra or reordered line fails. The bytes read
  // include the tag, while audio_size does not.
  EXPECT_EQ(logs.records(kTarget), expected);
}

TEST_F(UploadMp3, AppliesTheTitleOptionsToTheNamesStem) {
  // There is no tag in this file, so the title has to come from the name.
  const fs::path path = folder.write("赛马 (Live).mp3", mpeg_audio(100));
  UploadTextOptions options;
  options.apply_strip = true;
  options.strip_parentheses = true;

  ASSERT_TRUE(upload(path, options).ok());

  const Result<RioFile> stored = parse_rio_file(sim.player.files(0).at(0).record);
  EXPECT_EQ(stored->name, "D:\\赛马 (Live).mp3");
  // Only the title loses the parenthesised part and the space before it; the record's name above
  // keeps both.
  EXPECT_EQ(stored->title, "赛马");
}

TEST_F(UploadMp3, NameThatIsNotUtf8BecomesUnknown) {
  // The byte 0xFF occurs nowhere in valid UTF-8, so this name cannot be taken over as text. The
  // upload still succeeds, under a substitute name.
  const fs::path path = folder.write("\xff\xfe.mp3", mpeg_audio(100));

  ASSERT_TRUE(upload(path).ok());

  const Result<RioFile> stored = parse_rio_file(sim.player.files(0).at(0).record);
  EXPECT_EQ(stored->name, "D:\\unknown.mp3");
  EXPECT_EQ(stored->title, "unknown");
}

// A file that is only a tag holds no audio, so no song: it is refused before anything reaches
// the player, although the unit has room for its record.
TEST_F(UploadMp3, TagOnlyFileSendsNoBlocksAndReportsNoProgress) {
  const fs::path path = folder.write("tag.mp3", song_tag());
  // 2048 bytes hold exactly one record, so the space rule alone would let a song of zero bytes
  // pass. The refusal must therefore come from the missing audio.
  sim.player.set_memory_size(0, 2048);

  const Result<StoredFile> file_no = upload(path);

  ASSERT_FALSE(file_no.ok());
  EXPECT_EQ(file_no.error().kind(), CoreError::Kind::Other);
  EXPECT_EQ(file_no.error().refused(), CoreError::Refusal::NotMpeg);
  EXPECT_EQ(file_no.error().display(), kNotMpegText);
  EXPECT_TRUE(progress.empty());
  // Not even the slot read or the memory query is sent, so the data is judged before the player is
  // asked anything.
  EXPECT_TRUE(sim.wire().empty());
  EXPECT_TRUE(sim.player.files(0).empty());
}

TEST_F(UploadMp3, UnreadableFileTouchesNothing) {
  const LogCapture logs;

  const Result<StoredFile> file_no = upload(folder.path() / "missing.mp3");

  ASSERT_FALSE(file_no.ok());
  EXPECT_EQ(file_no.error().kind(), CoreError::Kind::Other);
  // Kind Other shows its text without a prefix, unlike the device and USB errors in the tests
  // below.
  EXPECT_EQ(file_no.error().display(), "读取文件失败: No such file or directory");
  EXPECT_TRUE(sim.wire().empty());
  const std::vector<LogRecord> records = logs.records(kTarget);
  // The first record is the start line and the second the error; the line that reports the bytes
  // read never comes.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1], (LogRecord{kTarget, spdlog::level::err,
                                   "upload_mp3: read file failed: No such file or directory"}));
}

// A file of no bytes holds no song.
TEST_F(UploadMp3, AnEmptyFileIsRefusedBeforeAnythingIsSent) {
  const Result<StoredFile> file_no = upload(folder.write("empty.mp3", Bytes{}));
  ASSERT_FALSE(file_no.ok());
  EXPECT_EQ(file_no.error().kind(), CoreError::Kind::Other);
  EXPECT_EQ(file_no.error().display(), "文件数据为空");
  EXPECT_TRUE(sim.wire().empty());
  EXPECT_TRUE(sim.player.files(0).empty());
}

TEST_F(UploadMp3, FailedSpaceCheckWritesNothing) {
  const fs::path path = folder.write("song.mp3", tagged_song(40000));
  // One byte less than the audio and its record need. The tag is not counted, though the file on
  // disk is larger than 40000 bytes.
  sim.player.set_memory_size(0, 40000 + 2048 - 1);

  const Result<StoredFile> file_no = upload(path);

  ASSERT_FALSE(file_no.ok());
  EXPECT_TRUE(file_no.error().display().starts_with(
      "device error: 存储空间不足：需要 42048 字节（41.1KB），仅有 42047 字节空闲（41.1KB）。"));
  // These four lines are the two checks; the transfer's first command, 0x6c, must not appear.
  EXPECT_EQ(sim.wire(), (std::vector<std::string>{"control_in 0x69 0 3000", "bulk_in 2048",
                                                  "control_in 0x68 0 0", "bulk_in 256"}));
  EXPECT_TRUE(sim.player.files(0).empty());
}

TEST_F(UploadMp3, FailedSearchAfterTheUploadEndsInOneAbort) {
  const fs::path path = folder.write("song.mp3", tagged_song(100));
  // The free-slot read, the memory query and the one-block upload make 14 calls; every attempt
  // of the search's first slot read fails.
  sim.player.fail_call(15, CoreError::usb("LIBUSB_ERROR_IO"), 4);

  const Result<StoredFile> file_no = upload(path);

  ASSERT_FALSE(file_no.ok());
  EXPECT_EQ(file_no.error().display(), "USB transport error: LIBUSB_ERROR_IO");
  // The log is cut at 0x60, the last command before the search. The four failed lines are the
  // attempts at one slot read, and the abort follows only after the last of them.
  EXPECT_EQ(wire_from("control_in 0x60"),
            (std::vector<std::string>{"control_in 0x60 0 0", "control_in 0x69 0 0 failed",
                                      "control_in 0x69 0 0 failed", "control_in 0x69 0 0 failed",
                                      "control_in 0x69 0 0 failed", "bulk_out CRIOABRT"}));
  EXPECT_EQ(sim.player.aborts(), 1u);
}

TEST_F(UploadMp3, FailedTransferIsAbortedOnceByTheTransferItself) {
  const fs::path path = folder.write("song.mp3", tagged_song(100));
  // The transfer's first command gets a bad status on all four attempts, so the failure falls
  // inside the transfer and not in the search after it.
  sim.player.inject_status(0x6C, {0x00}, 4);

  const Result<StoredFile> file_no = upload(path);

  ASSERT_FALSE(file_no.ok());
  // The transfer has already sent its abort, so the upload must pass the error on without sending
  // another.
  EXPECT_EQ(sim.player.aborts(), 1u);
  EXPECT_EQ(sim.wire().back(), "bulk_out CRIOABRT");
  // The slot check before the transfer also uses 0x69, so only lines from 0x6c on are examined. A
  // 0x69 there would mean that the search ran after a failed transfer.
  for (const std::string& line : wire_from("control_in 0x6c")) {
    EXPECT_FALSE(line.starts_with("control_in 0x69")) << line;
  }
}

TEST_F(UploadMp3, BatchGoesOnPastAFailedFileAndAnswersInOrder) {
  const std::vector<fs::path> paths = {folder.write("a.mp3", tagged_song(20000)),
                                       folder.path() / "missing.mp3",
                                       folder.write("c.mp3", tagged_song(100))};

  const std::vector<BatchUploadItem> items =
      upload_mp3_batch(sim.transport, 0, paths, {}, record_progress(), sim.sleeper, clock);

  const auto files = sim.player.files(0);
  // Two files are stored for three paths, so the third path's number is found at index 1.
  ASSERT_EQ(files.size(), 2u);
  const std::vector<BatchUploadItem> expected = {
      {paths[0], true, files[0].file_no, ""},
      {paths[1], false, -1, "读取文件失败: No such file or directory"},
      {paths[2], true, files[1].file_no, ""}};
  EXPECT_EQ(items, expected);
  // Each file counts from its own first block with its own total.
  EXPECT_EQ(progress, (Progress{{16384, 20000}, {20000, 20000}, {100, 100}}));
}

TEST_F(UploadMp3, BatchAnswersEveryPathWhenThePlayerGoesAway) {
  const std::vector<fs::path> paths = {folder.write("a.mp3", tagged_song(100)),
                                       folder.write("b.mp3", tagged_song(20000)),
                                       folder.write("c.mp3", tagged_song(100))};
  // The player is unplugged after the second file's first block.
  const ProgressCallback unplug = [this](std::uint32_t done, std::uint32_t total) {
    // The total of 20000 picks out the second file, as the other two have 100 bytes each. At 16384
    // its first block is acknowledged and 3616 bytes are still to come.
    if (total == 20000 && done == 16384) sim.player.disconnect();
  };

  const std::vector<BatchUploadItem> items =
      upload_mp3_batch(sim.transport, 0, paths, {}, unplug, sim.sleeper, clock);

  ASSERT_EQ(items.size(), 3u);
  EXPECT_TRUE(items[0].success);
  // The second file fails in mid-transfer and the third because the player stays away. Both still
  // get an item, and the first keeps its success.
  for (const BatchUploadItem& item : {items[1], items[2]}) {
    EXPECT_FALSE(item.success);
    EXPECT_EQ(item.file_no, -1);
    EXPECT_TRUE(item.error.starts_with("USB transport error: ")) << item.error;
  }
}

TEST_F(UploadMp3, EmptyBatchSendsNothing) {
  // An empty list is no error: the answer is an empty list, and the player is not even queried.
  EXPECT_TRUE(upload_mp3_batch(sim.transport, 0, {}, {}, {}, sim.sleeper, clock).empty());
  EXPECT_TRUE(sim.wire().empty());
}

}  // namespace
}  // namespace vexan::core
