/*
 * Uploads songs held in memory to a simulated player and checks the stored record, the errors and
 * the wire log. The fixture sends to unit 0 with a fixed clock; tests that need another unit or a
 * smaller player call the upload directly. The failures are ordered by how far the upload gets:
 * empty data, an absent unit or too little room, then a search that fails after the song was sent.
 */
#include "core/upload/upload_mp3_bytes.h"

#include <string>

#include <gtest/gtest.h>

#include "core/id3/id3_test_tag.h"
#include "testing/log_capture.h"
#include "testing/mpeg_audio.h"
#include "testing/sim_device.h"

namespace vexan::core {
namespace {

using core::testing::id3_frame;
using core::testing::id3_tag;
using core::testing::utf8_text;
using vexan::testing::FixedClock;
using vexan::testing::kShortestMpegAudio;
using vexan::testing::mpeg_audio;
using vexan::testing::SimDevice;

class UploadMp3Bytes : public ::testing::Test {
 protected:
  Result<StoredFile> upload(std::string_view name, ByteView data) {
    return upload_mp3_bytes(sim.transport, 0, name, data, sim.sleeper, clock);
  }
  // Both the at and the value call need a stored, readable record, so call this only after an
  // upload that succeeded.
  RioFile stored_record() const { return parse_rio_file(sim.player.files(0).at(0).record).value(); }

  SimDevice sim;
  const FixedClock clock = FixedClock::at_unix_seconds(1'700'000'000);
};

TEST_F(UploadMp3Bytes, EmptyDataFailsBeforeAnythingIsSent) {
  const Result<StoredFile> file_no = upload("a.mp3", {});

  ASSERT_FALSE(file_no.ok());
  EXPECT_EQ(file_no.error().display(), "文件数据为空");
  EXPECT_TRUE(sim.wire().empty());
}

TEST_F(UploadMp3Bytes, StoresTheAudioUnderTheTagTitleWithNoTitleOptions) {
  Bytes data = id3_tag({id3_frame("TIT2", utf8_text("Song [FLAC]"))});
  // The tag's size is taken before the audio is appended, since the record's size must later equal
  // the total less this.
  const std::size_t tag = data.size();
  const Bytes audio = mpeg_audio(30000);
  data.insert(data.end(), audio.begin(), audio.end());
  const vexan::testing::LogCapture logs;

  const Result<StoredFile> file_no = upload("D:\\a.mp3", data);

  ASSERT_TRUE(file_no.ok()) << file_no.error().display();
  EXPECT_EQ(*file_no,
            (StoredFile{.file_no = sim.player.files(0).at(0).file_no, .identified = true}));
  EXPECT_EQ(sim.player.files(0).at(0).data, audio);
  const RioFile record = stored_record();
  // The name came in with its prefix and must not get a second one.
  EXPECT_EQ(record.name, "D:\\a.mp3");
  // The bracketed part stays because the title options are all off.
  EXPECT_EQ(record.title, "Song [FLAC]");
  EXPECT_EQ(record.size, data.size() - tag);
  // This path passes no logger to the shared upload, so nothing appears under the name that
  // uploads from disk log to.
  EXPECT_TRUE(logs.records("vexan_core::api::upload").empty());
}

TEST_F(UploadMp3Bytes, NameWithoutThePrefixGetsIt) {
  ASSERT_TRUE(upload("b.mp3", mpeg_audio(kShortestMpegAudio)).ok());
  EXPECT_EQ(stored_record().name, "D:\\b.mp3");
  // Without a tag the title is the name's stem, and the prefix does not get into it.
  EXPECT_EQ(stored_record().title, "b");
}

TEST_F(UploadMp3Bytes, FailuresComeBackAsTheUploadsOwnErrors) {
  sim.player.remove_sd_card();

  const Result<StoredFile> file_no = upload_mp3_bytes(
      sim.transport, 1, "a.mp3", mpeg_audio(kShortestMpegAudio), sim.sleeper, clock);

  ASSERT_FALSE(file_no.ok());
  // The kind stays the one the check gave, so that callers can answer by it.
  EXPECT_EQ(file_no.error().kind(), CoreError::Kind::Device);
  EXPECT_EQ(file_no.error().display(), "device error: 内存单元 1 不存在（SD 卡未插入？）");
  // The last slot is read first and the memory query second; the refusal follows from the query's
  // reply, so no write command appears.
  EXPECT_EQ(sim.wire(), (std::vector<std::string>{"control_in 0x69 1 3000", "bulk_in 2048",
                                                  "control_in 0x68 1 0", "bulk_in 256"}));

  SimDevice small;
  // 1000 bytes of audio need 3048 with the record, 48 more than the unit has.
  small.player.set_memory_size(0, 3000);
  const Result<StoredFile> too_large =
      upload_mp3_bytes(small.transport, 0, "a.mp3", mpeg_audio(1000), small.sleeper, clock);
  ASSERT_FALSE(too_large.ok());
  EXPECT_EQ(too_large.error().kind(), CoreError::Kind::Device);
  EXPECT_EQ(too_large.error().refused(), CoreError::Refusal::NoSpace);
}

TEST_F(UploadMp3Bytes, FailedSearchEndsInOneAbort) {
  // The room check's slot read goes through; the search's fail.
  sim.player.inject_status(0x69, {0x00}, 4, 1);

  // The song itself is sent in full here; only finding its number afterwards fails, and that still
  // fails the whole upload.
  const Result<StoredFile> file_no = upload("a.mp3", mpeg_audio(kShortestMpegAudio));

  ASSERT_FALSE(file_no.ok());
  EXPECT_EQ(file_no.error().display(),
            "device error: send_command(0x69, 0, 0): status[0]=0x00 (expected 0x01)");
  EXPECT_EQ(sim.player.aborts(), 1u);
  // The abort must be the last thing sent, with no further command after it.
  EXPECT_EQ(sim.wire().back(), "bulk_out CRIOABRT");
}

}  // namespace
}  // namespace vexan::core
