// The simulated player as the device operations meet it: the model must behave like a
// player for the tests built on it to mean anything.
#include "testing/sim_player.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/device/device.h"
#include "core/protocol/block_crc.h"
#include "core/protocol/tokens.h"
#include "testing/byte_pattern.h"
#include "testing/sim_device.h"

namespace vexan::testing {
namespace {

using core::RioFile;

// The name is built before the title is moved into the record; in the other order the path would
// come from a moved-from string. song(100, 11, "b") gets the name D:\b.mp3 and the title b.
RioFile song(std::uint32_t size, std::uint32_t mod_date, std::string title = "song") {
  RioFile record;
  record.name = "D:\\" + title + ".mp3";
  record.title = std::move(title);
  record.size = size;
  record.type = kSongType;
  record.mod_date = mod_date;
  return record;
}

// The upload reports only success or failure, so the number the player gave the file is found
// afterwards by looking for a matching record. Failures are recorded without stopping the test,
// and 0 is returned when no number was found.
std::uint32_t upload(SimDevice& sim, std::uint8_t unit, const Bytes& data, const RioFile& record) {
  EXPECT_TRUE(
      core::upload_file(sim.transport, unit, data, record, std::nullopt, {}, sim.sleeper).ok());
  const auto file_no = core::find_uploaded_file_no(sim.transport, unit, record, sim.sleeper);
  // The streamed part is evaluated only when the expectation fails, so error() is not called on a
  // successful result.
  EXPECT_TRUE(file_no.ok()) << file_no.error().display();
  return file_no.ok() ? file_no.value() : 0;
}

TEST(SimPlayer, UploadListDownloadDeleteRoundTripWithUsedAndFreeFollowing) {
  SimDevice sim;
  // A fixed round capacity lets the free space be checked exactly rather than only as smaller than
  // before.
  sim.player.set_memory_size(0, 1'000'000);
  const Bytes first = byte_pattern(30'000);
  const Bytes second = byte_pattern(100, 5);

  const std::uint32_t a = upload(sim, 0, first, song(30'000, 10, "a"));
  const std::uint32_t b = upload(sim, 0, second, song(100, 11, "b"));
  EXPECT_NE(a, b);

  const auto mem = core::get_mem_info(sim.transport, 0, sim.sleeper);
  ASSERT_TRUE(mem.ok());
  // Used space counts data bytes alone: 30,000 + 100 = 30,100, which leaves 969,900 of the
  // 1,000,000 free.
  EXPECT_EQ(mem->used, 30'100u);
  EXPECT_EQ(mem->free, 1'000'000u - 30'100u);

  const auto files = core::list_files(sim.transport, 0, sim.sleeper);
  ASSERT_TRUE(files.ok());
  // This has to stop the test on a mismatch, because the next lines index both entries. The files
  // are expected in the order they were uploaded.
  ASSERT_EQ(files->size(), 2u);
  EXPECT_EQ((*files)[0].title, "a");
  EXPECT_EQ((*files)[1].file_no, b);

  const auto downloaded = core::download_file(sim.transport, 0, a, {}, sim.sleeper);
  ASSERT_TRUE(downloaded.ok());
  EXPECT_EQ(downloaded->data, first);

  // Only the larger file goes, so used space must fall from 30,100 to the 100 bytes of the second
  // one.
  ASSERT_TRUE(core::delete_file(sim.transport, 0, a, sim.sleeper).ok());
  const auto after = core::get_mem_info(sim.transport, 0, sim.sleeper);
  ASSERT_TRUE(after.ok());
  EXPECT_EQ(after->used, 100u);
  EXPECT_EQ(sim.player.files(0).size(), 1u);
  // A reply left in the queue would be read by the next operation as its own, so a finished
  // sequence must have collected everything.
  EXPECT_EQ(sim.player.pending_replies(), 0u);
  EXPECT_EQ(sim.player.aborts(), 0u);
}

// The model stores 42 in place of the date it was sent, so the record on the player differs from
// the uploaded one in that field. The search must still find the file.
TEST(SimPlayer, OverriddenModDateLeavesOnlyAFuzzyMatch) {
  SimDevice sim;
  sim.player.set_mod_date_override(42);
  const RioFile record = song(10, 1'700'000'000);
  ASSERT_TRUE(
      core::upload_file(sim.transport, 1, byte_pattern(10), record, std::nullopt, {}, sim.sleeper)
          .ok());
  const auto file_no = core::find_uploaded_file_no(sim.transport, 1, record, sim.sleeper);
  ASSERT_TRUE(file_no.ok());
  const auto stored = sim.player.file(1, file_no.value());
  ASSERT_TRUE(stored.has_value());
  // The date is parsed out of the raw record the model holds, which proves the override really
  // took effect and the search did not succeed on an exact match.
  EXPECT_EQ(core::parse_rio_file(stored->record)->mod_date, 42u);
}

// Only the title is held back: the size and the data must still change to those of the new 4-byte
// content, or the model would be ignoring the whole overwrite.
TEST(SimPlayer, FirmwareThatIgnoresTheOverwriteKeepsTheOldTitle) {
  SimDevice sim;
  const std::uint32_t file_no = sim.player.add_file(1, {.title = "old"}, byte_pattern(10));
  sim.player.set_ignore_overwrite_title(true);
  RioFile record = song(4, 5, "new");
  record.file_no = file_no;

  ASSERT_TRUE(core::overwrite_file(sim.transport, 1, file_no, byte_pattern(4), record, std::nullopt,
                                   sim.sleeper)
                  .ok());

  // The record is read by slot, not by file number, so the model is asked which slot the file
  // occupies.
  const auto stored =
      core::read_slot(sim.transport, 1, sim.player.file(1, file_no)->slot, sim.sleeper);
  // Two layers are checked in order: first that the read worked, then that the slot holds a
  // record. Both must hold before the record is dereferenced below.
  ASSERT_TRUE(stored.ok() && stored->has_value());
  EXPECT_EQ((*stored)->title, "old");
  EXPECT_EQ((*stored)->size, 4u);
  EXPECT_EQ(sim.player.file(1, file_no)->data, byte_pattern(4));
}

TEST(SimPlayer, SeededPlaylistIsListedAndDownloadedAsItsDocument) {
  SimDevice sim;
  // Six letters and six further bytes make the 12 that the listing must report as the size.
  const Bytes document = {'F', 'I', 'D', 'L', 'S', 'T', 1, 0, 0, 0, 0, 0};
  const std::uint32_t file_no = sim.player.add_playlist(0, "Mix", document);

  const auto files = core::list_files(sim.transport, 0, sim.sleeper);
  ASSERT_TRUE(files.ok());
  ASSERT_EQ(files->size(), 1u);
  EXPECT_EQ((*files)[0].type, kPlaylistType);
  EXPECT_EQ((*files)[0].name, "Mix");
  EXPECT_EQ((*files)[0].size, 12u);
  const auto downloaded = core::download_file(sim.transport, 0, file_no, {}, sim.sleeper);
  ASSERT_TRUE(downloaded.ok());
  EXPECT_EQ(downloaded->data, document);
}

// Without a card, queries still succeed and report nothing, with a total of 0 and an empty list;
// only the write fails. Its error kind is Device, unlike the Usb kind of a broken link.
TEST(SimPlayer, AbsentCardHasNoFilesAndRefusesWrites) {
  SimDevice sim;
  sim.player.add_file(1, {}, byte_pattern(3));
  sim.player.remove_sd_card();

  const auto mem = core::get_mem_info(sim.transport, 1, sim.sleeper);
  ASSERT_TRUE(mem.ok());
  EXPECT_EQ(mem->total, 0u);
  const auto files = core::list_files(sim.transport, 1, sim.sleeper);
  ASSERT_TRUE(files.ok());
  EXPECT_TRUE(files->empty());
  const core::Status write = core::upload_file(sim.transport, 1, byte_pattern(3), song(3, 0),
                                               std::nullopt, {}, sim.sleeper);
  ASSERT_FALSE(write.ok());
  EXPECT_EQ(write.error().kind(), CoreError::Kind::Device);

  // The file added before the card was removed is listed again, so removal hides the files of unit
  // 1 and does not erase them.
  sim.player.insert_sd_card(1 << 20);
  EXPECT_EQ(core::list_files(sim.transport, 1, sim.sleeper)->size(), 1u);
}

// The exchange is driven by hand, call by call, so that a wrong checksum can be put into the data
// token.
TEST(SimPlayer, WrongChecksumIsNotAcknowledged) {
  SimDevice sim;
  ASSERT_TRUE(
      sim.transport.control_in({.request = 0x6C, .value = 0, .index = 0, .length = 12}).ok());
  // These two reads collect what the request queued before any data is sent. Left uncollected,
  // they would be taken for the answer to the block further down.
  ASSERT_TRUE(sim.transport.bulk_in(0x81, 64).ok());
  ASSERT_TRUE(sim.transport.bulk_in(0x81, 64).ok());
  const Bytes block(core::kBlockSize, 1);
  // Flipping the lowest bit gives a value that differs from the right checksum whatever that is.
  ASSERT_TRUE(
      sim.transport.bulk_out(0x02, core::TokenPacket::data(core::block_crc(block) ^ 1).bytes())
          .ok());
  ASSERT_TRUE(sim.transport.bulk_out(0x02, block).ok());
  const auto reply = sim.transport.bulk_in(0x81, 64);
  ASSERT_TRUE(reply.ok());
  // The player does answer, so the read succeeds; the refusal shows only in the token, which is
  // not the acknowledgement.
  EXPECT_NE(core::token_name(reply.value()), "SRIODATA");
  EXPECT_EQ(sim.player.checksum_errors(), 1u);
}

TEST(SimPlayer, VanishedDeviceFailsEveryCallNamingTheStep) {
  SimDevice sim;
  sim.player.disconnect();
  EXPECT_EQ(sim.transport.bulk_in(0x81, 64).error().text(), "bulk_in: device disconnected");
  EXPECT_EQ(sim.transport.bulk_out(0x02, Bytes(64, 0)).error().text(),
            "bulk_out: device disconnected");
  // The request code appears in the message as two lower-case hex digits, so 0x0F becomes 0x0f.
  EXPECT_EQ(sim.transport.control_in({.request = 0x0F, .value = 0, .index = 0, .length = 12})
                .error()
                .text(),
            "control_in(req=0x0f): device disconnected");
  EXPECT_EQ(core::list_files(sim.transport, 0, sim.sleeper).error().kind(), CoreError::Kind::Usb);
  EXPECT_TRUE(sim.transport.bulk_in(0x81, 64).error().device_gone());
}

// Pulling the player out in the middle of an exchange: what it meant to answer is gone with
// the power, so the first listing after plugging it in again reads its own replies.
TEST(SimPlayer, UnplugLosesQueuedRepliesAndTheExchange) {
  SimDevice sim;
  sim.player.add_file(0, {.name = "D:\\a.mp3", .title = "a"}, Bytes(100, 1));
  // A slot read whose 2048-byte record is never collected.
  ASSERT_TRUE(
      sim.transport.control_in({.request = 0x69, .value = 0, .index = 1, .length = 12}).ok());
  // Confirms that a reply is really waiting; otherwise the zero expected after the unplug would
  // prove nothing.
  ASSERT_GT(sim.player.pending_replies(), 0u);

  sim.player.unplug();
  EXPECT_FALSE(sim.player.plugged_in());
  EXPECT_TRUE(sim.transport.device_gone());
  EXPECT_EQ(sim.transport.bulk_in(0x81, 2048).error().text(), "bulk_in: device disconnected");
  EXPECT_EQ(sim.player.pending_replies(), 0u);

  sim.player.plug_in();
  // The link opened before the unplug stays dead; a new one works.
  EXPECT_TRUE(sim.transport.device_gone());
  // A transport remembers the plug count at its construction and counts as gone once the player's
  // differs. The new one must therefore be made after plug_in, and the old one stays dead although
  // the player is plugged in again.
  SimTransport fresh(sim.player);
  EXPECT_FALSE(fresh.device_gone());
  ASSERT_TRUE(core::open_handshake(fresh).ok());
  const auto listed = core::list_files(fresh, 0, sim.sleeper);
  ASSERT_TRUE(listed.ok()) << listed.error().display();
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ(listed->front().title, "a");
}

TEST(SimPlayer, ReadWithNothingQueuedFailsAtOnceAndStrayDataStalls) {
  SimDevice sim;
  const auto read = sim.transport.bulk_in(0x81, 64);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().kind(), CoreError::Kind::Usb);
  EXPECT_FALSE(sim.transport.bulk_out(0x02, Bytes(2048, 0)).ok());
  // Failed calls are logged too, in order and with their lengths, so a test can see what was
  // attempted.
  EXPECT_EQ(sim.wire(), (std::vector<std::string>{"bulk_in 64 failed", "bulk_out 2048 failed"}));
}

// Four threads add 200 files each, two threads to each unit, which makes 800 files. Each round
// also makes two wire calls, giving 1600 log entries; a lost update would lower either total.
TEST(SimPlayer, ConcurrentCallersAreSerialised) {
  SimPlayer player;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&player, t] {
      for (int i = 0; i < 200; ++i) {
        // The results of the wire calls below are dropped because they depend on how the threads
        // interleave: one thread may collect the reply another asked for.
        player.add_file(static_cast<std::uint8_t>(t % 2), {}, Bytes(1, 0));
        (void)player.control_in({.request = 0x68, .value = 0, .index = 0, .length = 12});
        (void)player.bulk_in(256);
      }
    });
  }
  // The counts are read only after all threads have ended, so nothing changes while they are
  // compared.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(player.files(0).size() + player.files(1).size(), 800u);
  EXPECT_EQ(player.wire_log().size(), 1600u);
}

// A power cut at one wire call: the calls before it took effect, that call and every later one
// fail, and the player comes back with what it had stored.
TEST(SimPlayer, PowerCutAtACallKeepsWhatWasStoredBeforeIt) {
  struct Case {
    std::size_t cut_at;  // of the delete's four calls: request, "SRIODELS", record, "SRIODELD"
    bool deleted;
  };
  // A cut at call 1 or 3 comes before the record has arrived, so the file stays. At call 4 the
  // record is already through and only the closing token is lost, so the file is gone.
  for (const Case c : {Case{1, false}, Case{3, false}, Case{4, true}}) {
    SimDevice sim;
    const std::uint32_t file_no = sim.player.add_file(0, {.title = "a"}, Bytes(100, 1));
    sim.player.cut_power_at_call(c.cut_at);

    const Status deleted = core::delete_file(sim.transport, 0, file_no, sim.sleeper);

    // The delete reports failure in all three cases, even where the file was removed, so a failed
    // delete does not tell the caller that the file is still there.
    EXPECT_FALSE(deleted.ok()) << c.cut_at;
    EXPECT_FALSE(sim.player.plugged_in()) << c.cut_at;
    EXPECT_EQ(sim.player.pending_replies(), 0u) << c.cut_at;
    sim.player.plug_in();
    SimTransport fresh(sim.player);
    const auto listed = core::list_files(fresh, 0, sim.sleeper);
    ASSERT_TRUE(listed.ok()) << c.cut_at;
    EXPECT_EQ(listed->empty(), c.deleted) << c.cut_at;
  }
}

}  // namespace
}  // namespace vexan::testing
