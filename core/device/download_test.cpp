/*
 * Runs download_file against a simulated player and checks three things: the exact calls on the
 * wire, the data and record handed back, and the progress reported. The expected wire is built up
 * in steps, from the opening exchange to the blocks and then the closing packet, so a test adds
 * just what differs in its case. Replies are altered in the simulated player before the download
 * starts, counted from 1 in the order of the bulk-in replies.
 */
#include "core/device/download.h"

#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/byte_pattern.h"
#include "testing/sim_device.h"

namespace vexan::core {
namespace {

using testing::SimDevice;
using testing::SimFileInfo;
using Progress = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// The same packet asks for a block and closes a finished read; what tells them apart on the wire
// is whether bulk-in reads follow it.
constexpr const char* kAskBlock = "bulk_out CRIODATA 00000000";

Bytes pattern(std::size_t size) {
  return testing::byte_pattern(size);
}

// A file in slot 0, so the record search reads a single slot.
SimFileInfo in_slot_0(std::optional<std::uint32_t> record_size = std::nullopt) {
  // Without `record_size` the record carries the length of the data. A larger value makes the
  // player run out of data before the record's size is covered.
  return SimFileInfo{.title = "t", .slot = 0, .record_size = record_size};
}

// The slot search costs one request and one 2048-byte read here because the file sits in slot 0.
// After it come the 0x70 request with its reply, and the record sent back with its reply.
std::vector<std::string> opening() {
  return {"control_in 0x69 0 0", "bulk_in 2048",  "control_in 0x70 0 0",
          "bulk_in 64",          "bulk_out 2048", "bulk_in 64"};
}

// Pass false for `closing_packet` when the player ends early: the last ask is then answered, so
// the test appends that ask together with its 64-byte read.
std::vector<std::string> with_blocks(std::size_t blocks, bool closing_packet) {
  std::vector<std::string> wire = opening();
  testing::repeat(wire, {kAskBlock, "bulk_in 64", "bulk_in 16384"}, blocks);
  if (closing_packet) wire.push_back(kAskBlock);
  return wire;
}

struct Outcome {
  Result<DownloadedFile> file;
  Progress progress;
};

// The progress calls are gathered in order as pairs of bytes so far and the record's size.
Outcome download(SimDevice& sim, std::uint32_t file_no) {
  Progress progress;
  Result<DownloadedFile> file = download_file(
      sim.transport, 0, file_no,
      [&](std::uint32_t done, std::uint32_t total) { progress.emplace_back(done, total); },
      sim.sleeper);
  return {std::move(file), std::move(progress)};
}

TEST(DownloadFile, AllBlocksWithoutDoneSendOneClosingPacketAndCutToTheSize) {
  SimDevice sim;
  const Bytes data = pattern(40'000);
  const std::uint32_t file_no = sim.player.add_file(0, in_slot_0(), data);

  const Outcome out = download(sim, file_no);

  ASSERT_TRUE(out.file.ok()) << out.file.error().display();
  // 40000 bytes need three blocks of 16384, since two cover just 32768.
  EXPECT_EQ(sim.wire(), with_blocks(3, true));
  EXPECT_EQ(out.file->data, data);  // 49152 bytes came, cut to 40000
  EXPECT_EQ(out.file->record.size, 40'000u);
  EXPECT_EQ(out.file->raw_record, sim.player.file(0, file_no)->record);
  // Progress counts the bytes as they came, before the cut, so the last report exceeds the total.
  EXPECT_EQ(out.progress, (Progress{{16384, 40000}, {32768, 40000}, {49152, 40000}}));
  EXPECT_EQ(sim.player.pending_replies(), 0u);
}

TEST(DownloadFile, DoneBeforeTheFirstBlockGivesEmptyDataAndNoClosingPacket) {
  SimDevice sim;
  // The record claims 40000 bytes but the player holds none, so its answer to the first ask is
  // already the end.
  const std::uint32_t file_no = sim.player.add_file(0, in_slot_0(40'000), {});

  const Outcome out = download(sim, file_no);

  ASSERT_TRUE(out.file.ok());
  std::vector<std::string> expected = opening();
  expected.insert(expected.end(), {kAskBlock, "bulk_in 64"});
  EXPECT_EQ(sim.wire(), expected);
  EXPECT_TRUE(out.file->data.empty());
  EXPECT_TRUE(out.progress.empty());
}

TEST(DownloadFile, DoneAfterSomeBlocksKeepsWhatCame) {
  SimDevice sim;
  const Bytes data = pattern(100);
  const std::uint32_t file_no = sim.player.add_file(0, in_slot_0(40'000), data);

  const Outcome out = download(sim, file_no);

  ASSERT_TRUE(out.file.ok());
  std::vector<std::string> expected = with_blocks(1, false);
  expected.insert(expected.end(), {kAskBlock, "bulk_in 64"});
  EXPECT_EQ(sim.wire(), expected);
  // The 100 bytes arrive as one whole block filled up with zeros. The record's size of 40000 does
  // not cut it, so the padding stays in the data.
  Bytes padded = data;
  padded.resize(16384, 0);
  EXPECT_EQ(out.file->data, padded);
}

TEST(DownloadFile, SizeZeroRunsNoBlockLoopAndSendsOnePacket) {
  SimDevice sim;
  const std::uint32_t file_no = sim.player.add_file(0, in_slot_0(), {});
  const Outcome out = download(sim, file_no);
  ASSERT_TRUE(out.file.ok());
  // No block is asked for, yet the closing packet still follows the opening.
  EXPECT_EQ(sim.wire(), with_blocks(0, true));
  EXPECT_TRUE(out.file->data.empty());
}

TEST(DownloadFile, ShortBlocksAreKeptWithoutError) {
  SimDevice sim;
  const Bytes data = pattern(20'000);
  const std::uint32_t file_no = sim.player.add_file(0, in_slot_0(), data);
  // Replies 1 to 3 belong to the opening and each block brings two, a 64-byte one and the data: 4
  // and 5, then 6 and 7.
  sim.player.truncate_reply(7, 1000);  // the second block

  const Outcome out = download(sim, file_no);

  ASSERT_TRUE(out.file.ok());
  EXPECT_EQ(out.file->data.size(), 16384u + 1000u);
  EXPECT_TRUE(std::equal(out.file->data.begin(), out.file->data.end(), data.begin()));
  EXPECT_EQ(out.progress, (Progress{{16384, 20000}, {17384, 20000}}));
}

TEST(DownloadFile, HugeClaimedSizeReservesOnlyABoundedBuffer) {
  SimDevice sim;
  const std::uint32_t file_no = sim.player.add_file(0, in_slot_0(0xFFFF'FFFF), pattern(10));

  const Outcome out = download(sim, file_no);

  ASSERT_TRUE(out.file.ok());
  EXPECT_EQ(out.file->data.size(), 16384u);
  // The claimed size is 4294967295 bytes, while the buffer may take at most 8 MiB (8388608 bytes).
  // A reservation made straight from the record would fail this.
  EXPECT_LE(out.file->data.capacity(), std::size_t{8} << 20);
}

TEST(DownloadFile, AbsentNumberFailsAfterTheScanAndAborts) {
  SimDevice sim;
  const Outcome out = download(sim, 99);
  ASSERT_FALSE(out.file.ok());
  EXPECT_EQ(out.file.error().display(),
            "device error: download_file: file 99 not found on memUnit 0 (slot iteration hit "
            "empty slot)");
  // 200 rounds of two calls each, then the abort packet: 401 entries.
  EXPECT_EQ(sim.wire().size(), 200u * 2 + 1);
  EXPECT_EQ(sim.wire().back(), "bulk_out CRIOABRT");
}

TEST(DownloadFile, PlayerRefusalFailsAndAborts) {
  SimDevice sim;
  const std::uint32_t file_no = sim.player.add_file(0, in_slot_0(), pattern(10));
  // Reply 3 answers the record just sent, so the refusal comes after the full opening and before
  // any ask for a block.
  sim.player.replace_reply(3, Bytes{'S', 'R', 'I', 'O', 'N', 'O', 'F', 'L'});

  const Outcome out = download(sim, file_no);

  ASSERT_FALSE(out.file.ok());
  EXPECT_EQ(out.file.error(),
            CoreError::refusal(
                CoreError::Refusal::NotOnPlayer, CoreError::Kind::Device,
                fmt::format("download_file: file {} not found on memUnit 0 (SRIONOFL)", file_no)));
  std::vector<std::string> expected = opening();
  expected.push_back("bulk_out CRIOABRT");
  EXPECT_EQ(sim.wire(), expected);
}

TEST(DownloadFile, FirstReplyIsNotInspected) {
  SimDevice sim;
  const std::uint32_t file_no = sim.player.add_file(0, in_slot_0(), pattern(10));
  // Reply 2 answers the 0x70 request. The same bytes that fail the download as reply 3 must be
  // passed over here.
  sim.player.replace_reply(2, Bytes{'S', 'R', 'I', 'O', 'N', 'O', 'F', 'L'});
  const Outcome out = download(sim, file_no);
  ASSERT_TRUE(out.file.ok());
  EXPECT_EQ(out.file->data, pattern(10));
}

}  // namespace
}  // namespace vexan::core
