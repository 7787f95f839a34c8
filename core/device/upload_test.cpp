/*
 * Runs uploads and overwrites against a simulated player and checks what crossed the wire, what
 * the player stored and what was logged. The tests compare the whole wire transcript or its last
 * entry, so the order of requests, tokens, blocks and record is part of the contract. Failures are
 * provoked by replacing the player's n-th reply, counted from 1: the two opening tokens come
 * first, then one answer per block, then the answer to the record. Log texts are compared word for
 * word, so rewording a message in the code under test breaks them.
 */
#include "core/device/upload.h"

#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/protocol/block_crc.h"
#include "core/protocol/byte_order.h"
#include "testing/byte_pattern.h"
#include "testing/log_capture.h"
#include "testing/sim_device.h"

namespace vexan::core {
namespace {

using testing::LogCapture;
using testing::LogRecord;
using testing::SimDevice;
using testing::SimFileInfo;
using testing::WireEvent;
using Progress = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Captured log lines are looked up by this target, so expectations see only the lines logged under
// it.
constexpr const char* kTarget = "vexan_core::api::device";

Bytes pattern(std::size_t size) {
  return testing::byte_pattern(size);
}

// file_no stays at its default here; tests that care about the number in the record set it
// themselves.
RioFile song_record(std::uint32_t size) {
  RioFile record;
  record.name = "D:\\a.mp3";
  record.title = "A";
  record.size = size;
  record.type = kFileTypeMpg3;
  record.mod_date = 1'700'000'000;
  return record;
}

// The checksum is taken over exactly the bytes given, so callers must pass the block already
// padded to 16384 bytes.
std::string crc_line(ByteView block) {
  return fmt::format("bulk_out CRIODATA {:08x}", block_crc(block));
}

// Keeps token packets and payloads in the order sent. During the data phase they alternate, so
// block i sits at index 2 * i + 1, right after its CRIODATA packet.
std::vector<Bytes> bulk_writes(const std::vector<WireEvent>& log) {
  std::vector<Bytes> writes;
  for (const WireEvent& event : log) {
    if (event.kind == WireEvent::Kind::BulkOut) writes.push_back(event.data);
  }
  return writes;
}

// `progress` lists the expected (done, total) calls. For 16385 bytes they are (16384, 16385) and
// (16385, 16385): the padding of the second block is not counted.
struct SizeCase {
  std::size_t size;
  std::size_t blocks;
  Progress progress;
};

class UploadSizes : public ::testing::TestWithParam<SizeCase> {};

// Rebuilds the expected conversation independently from the size and compares it entry by entry,
// so an additional, missing or reordered transfer fails the test.
TEST_P(UploadSizes, SendsPaddedBlocksWithTheirChecksumsAndReportsRealBytes) {
  const SizeCase& c = GetParam();
  SimDevice sim;
  const Bytes data = pattern(c.size);
  Progress progress;
  const LogCapture logs;

  const Status status = upload_file(
      sim.transport, 1, data, song_record(static_cast<std::uint32_t>(c.size)), std::nullopt,
      [&](std::uint32_t done, std::uint32_t total) { progress.emplace_back(done, total); },
      sim.sleeper);

  ASSERT_TRUE(status.ok()) << status.error().display();
  // The request's value is the unit, 1, and its index is 0. The two 64-byte reads are the opening
  // tokens SRIORDY and SRIODATA.
  std::vector<std::string> expected = {"control_in 0x6c 1 0", "bulk_in 64", "bulk_in 64"};
  for (std::size_t i = 0; i < c.blocks; ++i) {
    // Same padding as the sender's. With 16385 bytes the second block takes min(16384, 16385 -
    // 16384) = 1 real byte and 16383 zeros.
    Bytes block(kBlockSize, 0);
    const std::size_t length = std::min(kBlockSize, c.size - i * kBlockSize);
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(i * kBlockSize), length, block.begin());
    expected.insert(expected.end(), {crc_line(block), "bulk_out 16384", "bulk_in 64"});
  }
  expected.insert(expected.end(),
                  {"bulk_out CRIOINFO", "bulk_out 2048", "bulk_in 64", "control_in 0x60 0 0"});
  EXPECT_EQ(sim.wire(), expected);
  EXPECT_EQ(progress, c.progress);
  EXPECT_EQ(sim.player.checksum_errors(), 0u);
  EXPECT_EQ(sim.player.pending_replies(), 0u);

  // The zero fill of a short last block goes on the wire.
  const std::vector<Bytes> writes = bulk_writes(sim.player.wire_log());
  for (std::size_t i = 0; i < c.blocks; ++i) {
    const Bytes& block = writes.at(2 * i + 1);
    const std::size_t length = std::min(kBlockSize, c.size - i * kBlockSize);
    EXPECT_TRUE(std::all_of(block.begin() + static_cast<std::ptrdiff_t>(length), block.end(),
                            [](std::uint8_t b) { return b == 0; }));
  }

  // The player must end up with the real bytes alone: the zero fill of the last block is not part
  // of the file, whose size comes from the record.
  const auto files = sim.player.files(1);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].data, data);
  EXPECT_EQ(read_u32_le(files[0].record, file_record::kSize), c.size);

  const std::vector<LogRecord> expected_logs = {
      {kTarget, spdlog::level::info,
       fmt::format("upload_file: OP_RIO_WRITE mem_unit=1 data_len={} header_buffer=false", c.size)},
      {kTarget, spdlog::level::info, "upload_file: device ready, starting data transfer"},
      {kTarget, spdlog::level::info,
       fmt::format("upload_file: data transfer complete ({} blocks, {} bytes), sending header",
                   c.blocks, c.size)},
      {kTarget, spdlog::level::info, "upload_file: header accepted, finalizing"}};
  // The whole list is compared, so a further line under this target would fail too.
  EXPECT_EQ(logs.records(kTarget), expected_logs);
}

// The sizes sit on the edges of the block count: nothing to send, exactly one full block, and one
// byte more, which forces a second, padded block. The lambda names each case by its size.
INSTANTIATE_TEST_SUITE_P(Sizes, UploadSizes,
                         ::testing::Values(SizeCase{0, 0, {}}, SizeCase{16384, 1, {{16384, 16384}}},
                                           SizeCase{16385, 2, {{16384, 16385}, {16385, 16385}}}),
                         [](const auto& info) { return std::to_string(info.param.size); });

// A record as the player stores it, with bytes in every area.
Bytes player_header() {
  Bytes header(kFileRecordSize);
  // The values run from 1 to 251 and start over, so no byte is zero and an area wiped by the patch
  // would show up as a difference.
  for (std::size_t i = 0; i < header.size(); ++i)
    header[i] = static_cast<std::uint8_t>(i % 251 + 1);
  // 42 differs from the 7 in full_record(), which lets a test tell whose file number was sent.
  write_u32_le(header, file_record::kFileNo, 42);
  return header;
}

// Each numeric field has its own value, so two fields written to each other's place would be
// noticed. None of the words matches the bytes that player_header() holds there.
RioFile full_record() {
  RioFile record = song_record(3);
  record.file_no = 7;
  record.word_4 = 0x44;
  record.time = 0x55;
  record.bits = 0x001;
  record.word_36 = 0x66;
  record.bit_rate = 0x77;
  record.artist = "Artist";
  record.album = "Album";
  return record;
}

// The record is recognised by its length: data blocks are 16384 bytes, so the first 2048-byte
// write is it. Without such a write the result is empty, which the callers' size or parse checks
// then catch.
Bytes sent_record(const SimDevice& sim) {
  for (const Bytes& write : bulk_writes(sim.player.wire_log())) {
    if (write.size() == kFileRecordSize) return write;
  }
  return {};
}

// Parses the sent record back and compares it whole with full_record(), so a field the upload
// patch leaves out would surface with the header's value instead.
TEST(UploadHeaderBuffer, EveryFieldOfTheRecordIsWrittenOverIt) {
  SimDevice sim;
  const Bytes header = player_header();
  ASSERT_TRUE(
      upload_file(sim.transport, 0, pattern(3), full_record(), header, {}, sim.sleeper).ok());

  const Bytes sent = sent_record(sim);
  ASSERT_EQ(sent.size(), kFileRecordSize);
  const Result<RioFile> parsed = parse_rio_file(sent);
  ASSERT_TRUE(parsed.ok());
  RioFile expected = full_record();
  expected.bits = 0x110;  // bit 0 cleared, bits 4 and 8 set
  EXPECT_EQ(parsed.value(), expected);
  // The unnamed areas keep the player's bytes.
  EXPECT_TRUE(std::equal(sent.begin() + 28, sent.begin() + 36, header.begin() + 28));
  EXPECT_TRUE(std::equal(sent.begin() + 448, sent.end(), header.begin() + 448));
}

// Three file numbers compete here: 42 in the header, 7 in full_record() and the one the simulated
// player assigned. The last, passed as the argument, has to win.
TEST(OverwriteHeaderBuffer, KeepsThePlayersWordsAndTakesTheFileNumberArgument) {
  SimDevice sim;
  const std::uint32_t file_no = sim.player.add_file(0, {}, pattern(10));
  const Bytes header = player_header();

  ASSERT_TRUE(
      overwrite_file(sim.transport, 0, file_no, pattern(3), full_record(), header, sim.sleeper)
          .ok());

  const Result<RioFile> parsed = parse_rio_file(sent_record(sim));
  ASSERT_TRUE(parsed.ok());
  const RioFile& sent = parsed.value();
  EXPECT_EQ(sent.file_no, file_no);
  EXPECT_EQ(sent.size, 3u);
  EXPECT_EQ(sent.mod_date, 1'700'000'000u);
  EXPECT_EQ(sent.bits, 0x110u);
  EXPECT_EQ(sent.title, "A");
  EXPECT_EQ(sent.artist, "Artist");
  // Compared as raw words with the header, since these five must stay as the player had them:
  // word_4, for example, may not turn into the 0x44 of full_record().
  for (const std::size_t kept : {file_record::kWord4, file_record::kTime, file_record::kType,
                                 file_record::kWord36, file_record::kBitRate}) {
    EXPECT_EQ(read_u32_le(sent_record(sim), kept), read_u32_le(header, kept)) << kept;
  }
}

TEST(OverwriteHeaderBuffer, WithoutOneTheRecordIsBuiltAfresh) {
  SimDevice sim;
  const std::uint32_t file_no = sim.player.add_file(0, {}, pattern(10));
  RioFile record = full_record();
  // Needed because without a header buffer the number in the record is taken from here and not
  // from the argument.
  record.file_no = file_no;
  ASSERT_TRUE(
      overwrite_file(sim.transport, 0, file_no, pattern(3), record, std::nullopt, sim.sleeper)
          .ok());
  EXPECT_EQ(sent_record(sim), build_file_record(record));
}

// The wire matches an upload's except for the opening request, 0x88, which carries the file number
// as its index. The log has neither the transfer summary nor the header line, because overwrites
// run with log_stages off.
TEST(OverwriteFile, RewritesTheFileInPlaceWithoutProgressLines) {
  SimDevice sim;
  const std::uint32_t file_no = sim.player.add_file(1, {}, pattern(20'000));
  const Bytes data = pattern(5);
  RioFile record = song_record(5);
  record.file_no = file_no;
  const LogCapture logs;

  ASSERT_TRUE(
      overwrite_file(sim.transport, 1, file_no, data, record, std::nullopt, sim.sleeper).ok());

  // Five real bytes and 16379 zeros: the expected checksum must cover the fill as well.
  Bytes block(kBlockSize, 0);
  std::copy(data.begin(), data.end(), block.begin());
  const std::vector<std::string> expected = {fmt::format("control_in 0x88 1 {}", file_no),
                                             "bulk_in 64",
                                             "bulk_in 64",
                                             crc_line(block),
                                             "bulk_out 16384",
                                             "bulk_in 64",
                                             "bulk_out CRIOINFO",
                                             "bulk_out 2048",
                                             "bulk_in 64",
                                             "control_in 0x60 0 0"};
  EXPECT_EQ(sim.wire(), expected);
  const auto stored = sim.player.file(1, file_no);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->data, data);
  // Still one file on the unit: the overwrite replaced the contents and added no second entry.
  EXPECT_EQ(sim.player.files(1).size(), 1u);
  const std::vector<LogRecord> expected_logs = {
      {kTarget, spdlog::level::info,
       fmt::format("overwrite_file: OP_RIO_OVWRT mem_unit=1 wIndex(file_no)={} data_len=5 "
                   "header_buffer=false",
                   file_no)},
      {kTarget, spdlog::level::info, "overwrite_file: device ready, starting data transfer"},
      {kTarget, spdlog::level::info, "overwrite_file: completed successfully"}};
  EXPECT_EQ(logs.records(kTarget), expected_logs);
}

TEST(OverwriteFile, NumberAbove16BitsIsRefusedBeforeAnythingIsSent) {
  SimDevice sim;
  // 70000 & 0xFFFF = 4464: a file with that number must not be rewritten.
  sim.player.add_file(0, SimFileInfo{.file_no = 4464}, pattern(9));
  const LogCapture logs;

  const Status status = overwrite_file(sim.transport, 0, 70000, pattern(3), song_record(3),
                                       std::nullopt, sim.sleeper);

  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(),
            CoreError::device(
                "overwrite_file: file number 70000 does not fit the request's 16-bit index"));
  // Not even an abort packet goes out, because the refusal happens before the exchange is entered.
  EXPECT_TRUE(sim.wire().empty());
  EXPECT_EQ(sim.player.file(0, 4464)->data, pattern(9));
  ASSERT_FALSE(logs.records(kTarget).empty());
  // The call is logged with the full number, 70000, before the range check refuses it.
  EXPECT_EQ(logs.records(kTarget)[0].message,
            "overwrite_file: OP_RIO_OVWRT mem_unit=0 wIndex(file_no)=70000 data_len=3 "
            "header_buffer=false");
}

// Both entry points share the length check, and one simulated player serves both calls, so the
// empty wire at the end speaks for the two of them.
TEST(WriteHeaderBuffer, WrongLengthIsRefusedBeforeAnythingIsSent) {
  SimDevice sim;
  const Bytes short_header(100, 1);
  const Status upload =
      upload_file(sim.transport, 0, pattern(3), song_record(3), short_header, {}, sim.sleeper);
  ASSERT_FALSE(upload.ok());
  EXPECT_EQ(upload.error().display(),
            "device error: upload_file: header buffer holds 100 bytes, need 2048");
  const Status overwrite =
      overwrite_file(sim.transport, 0, 5, pattern(3), song_record(3), short_header, sim.sleeper);
  ASSERT_FALSE(overwrite.ok());
  EXPECT_EQ(overwrite.error().display(),
            "device error: overwrite_file: header buffer holds 100 bytes, need 2048");
  EXPECT_TRUE(sim.wire().empty());
}

TEST(UploadBlockRefused, BecomesADeviceErrorWithTheOffsetAndIsLogged) {
  SimDevice sim;
  // Replies: SRIORDY, SRIODATA, then the first block's answer.
  sim.player.replace_reply(3, Bytes{'S', 'R', 'I', 'O', 'N', 'O', 'F', 'L'});
  const LogCapture logs;

  const Status status = upload_file(sim.transport, 0, pattern(40'000), song_record(40'000),
                                    std::nullopt, {}, sim.sleeper);

  ASSERT_FALSE(status.ok());
  // The raw part is the hex of the eight reply bytes, S being 53, R 52 and so on.
  const std::string token_error =
      "magic mismatch: expected SRIODATA (context: upload block), got SRIONOFL (raw: "
      "5352494f4e4f464c)";
  // The token mismatch arrives as a device error with the offset in front, not as a magic error as
  // in the opening steps.
  EXPECT_EQ(status.error(), CoreError::device("upload block at offset 0: " + token_error));
  EXPECT_EQ(sim.wire().back(), "bulk_out CRIOABRT");
  const auto records = logs.records(kTarget);
  ASSERT_FALSE(records.empty());
  // 40000 bytes make three blocks, 16384 + 16384 + 7232, hence 1/3. The log counts blocks from 1
  // while the offset starts at 0.
  EXPECT_EQ(records.back(),
            (LogRecord{kTarget, spdlog::level::err,
                       "upload_file: block 1/3 at offset 0 failed: " + token_error}));
}

// Same kind of refusal as in the upload test, but in the second block, so the offset is 16384.
// With log_stages off the reason reaches the caller only through the returned error.
TEST(OverwriteBlockRefused, NamesTheOffsetWithoutAnErrorLine) {
  SimDevice sim;
  const std::uint32_t file_no = sim.player.add_file(0, {}, pattern(10));
  sim.player.replace_reply(4, Bytes(64, 0));  // the second block's answer
  const LogCapture logs;

  const Status status = overwrite_file(sim.transport, 0, file_no, pattern(40'000),
                                       song_record(40'000), std::nullopt, sim.sleeper);

  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(),
            CoreError::device("overwrite block at offset 16384: magic mismatch: expected SRIODATA "
                              "(context: overwrite block), got  (raw: 0000000000000000)"));
  EXPECT_EQ(sim.wire().back(), "bulk_out CRIOABRT");
  for (const LogRecord& record : logs.records(kTarget)) EXPECT_NE(record.level, spdlog::level::err);
  // The exchange stopped before the record was sent, and the stored file still has its old ten
  // bytes.
  EXPECT_EQ(sim.player.file(0, file_no)->data, pattern(10));
}

// SRIODONE is well formed but wrong at either opening step. The error stays a magic error and its
// context tells which step and which kind of write failed.
TEST(UploadOpening, WrongTokensAreMagicErrorsNamingTheStep) {
  struct Case {
    std::size_t reply;
    bool overwrite;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {1, false, "SRIORDY (context: upload init)"},
      {2, false, "SRIODATA (context: upload ready)"},
      {1, true, "SRIORDY (context: overwrite init)"},
      {2, true, "SRIODATA (context: overwrite ready)"},
  };
  for (const Case& c : cases) {
    // A fresh player per case restarts the reply count, so reply 1 is the first opening token each
    // time.
    SimDevice sim;
    const std::uint32_t file_no = sim.player.add_file(0, {}, pattern(10));
    sim.player.replace_reply(c.reply, Bytes{'S', 'R', 'I', 'O', 'D', 'O', 'N', 'E'});
    const Status status = c.overwrite ? overwrite_file(sim.transport, 0, file_no, pattern(3),
                                                       song_record(3), std::nullopt, sim.sleeper)
                                      : upload_file(sim.transport, 0, pattern(3), song_record(3),
                                                    std::nullopt, {}, sim.sleeper);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().kind(), CoreError::Kind::Magic);
    EXPECT_EQ(status.error().expected(), c.expected);
    EXPECT_EQ(sim.wire().back(), "bulk_out CRIOABRT");
  }
}

// Pins that any answer to the record will do: the exchange reads it, ignores the content and goes
// on to the finalising request.
TEST(UploadFile, RecordReplyIsNotInspected) {
  SimDevice sim;
  sim.player.replace_reply(3, Bytes{'?'});  // the answer to the record of an empty upload
  EXPECT_TRUE(
      upload_file(sim.transport, 0, {}, song_record(0), std::nullopt, {}, sim.sleeper).ok());
  EXPECT_EQ(sim.wire().back(), "control_in 0x60 0 0");
}

}  // namespace
}  // namespace vexan::core
