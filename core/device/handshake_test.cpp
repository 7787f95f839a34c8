/*
 * Checks the handshake call by call against a simulated player, then checks what it is for: making
 * a player usable again after a program stopped in the middle of a transfer. The early tests
 * compare the whole wire log, or its start, for normal, odd and failing input. The last one cuts
 * an upload and a download after 1, 2, 3 and more calls, connects to the same player through a
 * second transport, and runs a handshake, a listing and an upload there.
 */
#include "core/device/handshake.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/device/download.h"
#include "core/device/slots.h"
#include "core/device/upload.h"
#include "core/protocol/file_record.h"
#include "testing/sim_device.h"

namespace vexan::core {
namespace {

using testing::FixedClock;
using testing::SimDevice;

// The full log has 20 entries: the brief read, the abort packet, twelve control requests and six
// bulk reads. The queue is empty at the start, so a single brief read ends the draining. `settime`
// is the one entry that depends on the clock.
std::vector<std::string> handshake_wire(const std::string& settime) {
  std::vector<std::string> wire = {
      "bulk_in 16384 nothing", "bulk_out CRIOABRT",   "control_in 0x60 0 0", settime,
      "control_in 0x61 0 0",   "control_in 0x61 0 0", "control_in 0x65 0 0"};
  for (int pass = 0; pass < 3; ++pass) {
    wire.push_back("control_in 0x60 0 0");
    wire.push_back("control_in 0x63 " + std::to_string(pass) + " 0");
    wire.push_back("bulk_in 64");
    wire.push_back("bulk_in 64");
  }
  wire.push_back("control_in 0x60 0 0");
  return wire;
}

TEST(OpenHandshake, SendsTwelveRequestsAndSixReadsWithTheClockSplitInTwoHalves) {
  SimDevice sim;
  const FixedClock clock = FixedClock::at_unix_seconds(1'700'000'000);

  ASSERT_TRUE(open_handshake(sim.transport, clock).ok());

  // 1,700,000,000 = 0x6553F100: value 0x6553 (25939), index 0xF100 (61696).
  EXPECT_EQ(sim.wire(), handshake_wire("control_in 0x7b 25939 61696"));
  EXPECT_EQ(sim.player.host_time(), 1'700'000'000u);
  // The six reads must take all the replies the passes queue; one left over would be read by the
  // next command as its own.
  EXPECT_EQ(sim.player.pending_replies(), 0u);
}

TEST(OpenHandshake, IgnoresRefusedStatusesAndOddReplies) {
  SimDevice sim;
  sim.player.inject_status(0x61, {0x00}, 2);
  sim.player.inject_status(0x60, {}, 1);
  // The first bulk reply becomes a single byte instead of 64, and the handshake must still go on
  // to its end.
  sim.player.replace_reply(1, {'x'});

  EXPECT_TRUE(open_handshake(sim.transport, FixedClock::at_unix_seconds(0)).ok());
  EXPECT_EQ(sim.wire(), handshake_wire("control_in 0x7b 0 0"));
}

TEST(OpenHandshake, ClockSecondsAreTakenModulo32Bits) {
  SimDevice sim;
  ASSERT_TRUE(open_handshake(sim.transport, FixedClock::at_unix_seconds(0x1'0000'0002LL)).ok());
  // Entry 3 is the clock request, after the brief read, the abort packet and the first 0x60. The
  // bit above the lower 32 is dropped, so 0x100000002 becomes 2: high half 0, low half 2.
  EXPECT_EQ(sim.wire()[3], "control_in 0x7b 0 2");
}

TEST(OpenHandshake, ClockBefore1970FailsAfterTheFirstRequest) {
  SimDevice sim;
  const Status status = open_handshake(sim.transport, FixedClock::at_unix_seconds(-1));

  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(),
            CoreError::other("system time: second time provided was later than self"));
  EXPECT_EQ(status.error().display(), "system time: second time provided was later than self");
  // The clock is read after the first 0x60 request, so these three calls have gone out when the
  // error ends the handshake, and no clock request follows.
  EXPECT_EQ(sim.wire(), (std::vector<std::string>{"bulk_in 16384 nothing", "bulk_out CRIOABRT",
                                                  "control_in 0x60 0 0"}));
}

TEST(OpenHandshake, FirstFailureEndsItUnchanged) {
  SimDevice sim;
  // Call 10 is the first bulk read of pass 0.
  sim.player.fail_call(10, CoreError::usb("bulk_in: device disconnected"));

  const Status status = open_handshake(sim.transport, FixedClock::at_unix_seconds(5));

  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().display(), "USB transport error: bulk_in: device disconnected");
  // Seven calls lead up to 0x65 and pass 0 adds two requests, which makes this read the tenth.
  // Nothing is sent after a failure, not even an abort packet.
  EXPECT_EQ(sim.wire().size(), 10u);
  EXPECT_EQ(sim.wire().back(), "bulk_in 64 failed");
}

// Passes the first `calls` calls on to the player; after that the program has ended, and
// nothing more reaches it.
class EndingTransport final : public Transport {
 public:
  EndingTransport(testing::SimPlayer& player, std::size_t calls) : inner_(player), left_(calls) {}
  Status control_out(ControlSetup setup, ByteView data) override {
    if (!take()) return ended();
    return inner_.control_out(setup, data);
  }
  Result<Bytes> control_in(ControlSetup setup) override {
    if (!take()) return ended();
    return inner_.control_in(setup);
  }
  // The abort packet that follows a failed transfer passes through here too. With the calls used
  // up it is stopped, so the player stays in the middle of the exchange as if the program were
  // gone.
  Status bulk_out(std::uint8_t endpoint, ByteView data) override {
    if (!take()) return ended();
    return inner_.bulk_out(endpoint, data);
  }
  Result<Bytes> bulk_in(std::uint8_t endpoint, std::size_t length) override {
    if (!take()) return ended();
    return inner_.bulk_in(endpoint, length);
  }
  Status reset() override { return ended(); }

 private:
  // The first test keeps the unsigned count from wrapping: at 0 the decrement is skipped, so the
  // transport stays ended. With 2 calls it gives true, true, then false from there on.
  bool take() { return left_ > 0 && left_-- > 0; }
  static CoreError ended() { return CoreError::usb("program ended"); }
  testing::SimTransport inner_;
  std::size_t left_;
};

// A program that ended at any call of an upload or a download leaves the player in the middle
// of that exchange; the next connection's handshake leaves the player ready, and its first
// listing and upload work.
TEST(OpenHandshake, TheFirstCommandsAfterAProgramEndedMidTransferWork) {
  // 40000 bytes span three blocks, so the cuts also fall between and inside blocks of the
  // transfer.
  const Bytes song(40000, 0x5A);
  RioFile record;
  record.name = "D:\\next.mp3";
  record.size = static_cast<std::uint32_t>(song.size());
  record.type = kFileTypeMpg3;
  for (const bool upload : {true, false}) {
    // One more call is let through in each round, on a new player, until the exchange completes.
    // The bound of 1000 stops the loop if it never does.
    for (std::size_t calls = 1;; ++calls) {
      ASSERT_LT(calls, 1000u) << "the exchange never finished";
      SimDevice sim;
      testing::SimFileInfo info;
      info.name = "D:\\old.mp3";
      const std::uint32_t old = sim.player.add_file(0, info, song);
      EndingTransport first(sim.player, calls);
      const bool finished =
          upload ? upload_file(first, 0, song, record, std::nullopt, {}, sim.sleeper).ok()
                 : download_file(first, 0, old, {}, sim.sleeper).ok();
      if (finished) break;

      // A new transport to the same player stands for the next connection: it has no call limit,
      // while the player keeps the state the cut exchange left.
      testing::SimTransport second(sim.player);
      ASSERT_TRUE(open_handshake(second, FixedClock::at_unix_seconds(5)).ok());
      const auto listed = list_files(second, 0, sim.sleeper);
      ASSERT_TRUE(listed.ok()) << upload << " " << calls << " " << listed.error().display();
      ASSERT_FALSE(listed->empty());
      // The file that was there before the cut must still be listed first, whether the upload or
      // the download was interrupted.
      EXPECT_EQ(listed->front().name, "D:\\old.mp3");
      const Status again = upload_file(second, 0, song, record, std::nullopt, {}, sim.sleeper);
      EXPECT_TRUE(again.ok()) << upload << " " << calls << " " << again.error().display();
    }
  }
}

}  // namespace
}  // namespace vexan::core
