#include "core/device/handshake.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/sim_device.h"

namespace vexan::core {
namespace {

using testing::FixedClock;
using testing::SimDevice;

std::vector<std::string> handshake_wire(const std::string& settime) {
  std::vector<std::string> wire = {"control_in 0x60 0 0", settime, "control_in 0x61 0 0",
                                   "control_in 0x61 0 0", "control_in 0x65 0 0"};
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
  EXPECT_EQ(sim.player.pending_replies(), 0u);
}

TEST(OpenHandshake, IgnoresRefusedStatusesAndOddReplies) {
  SimDevice sim;
  sim.player.inject_status(0x61, {0x00}, 2);
  sim.player.inject_status(0x60, {}, 1);
  sim.player.replace_reply(1, {'x'});

  EXPECT_TRUE(open_handshake(sim.transport, FixedClock::at_unix_seconds(0)).ok());
  EXPECT_EQ(sim.wire(), handshake_wire("control_in 0x7b 0 0"));
}

TEST(OpenHandshake, ClockSecondsAreTakenModulo32Bits) {
  SimDevice sim;
  ASSERT_TRUE(open_handshake(sim.transport, FixedClock::at_unix_seconds(0x1'0000'0002LL)).ok());
  EXPECT_EQ(sim.wire()[1], "control_in 0x7b 0 2");
}

TEST(OpenHandshake, ClockBefore1970FailsAfterTheFirstRequest) {
  SimDevice sim;
  const Status status = open_handshake(sim.transport, FixedClock::at_unix_seconds(-1));

  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error(),
            CoreError::other("system time: second time provided was later than self"));
  EXPECT_EQ(status.error().display(), "system time: second time provided was later than self");
  EXPECT_EQ(sim.wire(), std::vector<std::string>{"control_in 0x60 0 0"});
}

TEST(OpenHandshake, FirstFailureEndsItUnchanged) {
  SimDevice sim;
  // Call 8 is the first bulk read of pass 0.
  sim.player.fail_call(8, CoreError::usb("bulk_in: device disconnected"));

  const Status status = open_handshake(sim.transport, FixedClock::at_unix_seconds(5));

  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().display(), "USB transport error: bulk_in: device disconnected");
  EXPECT_EQ(sim.wire().size(), 8u);
  EXPECT_EQ(sim.wire().back(), "bulk_in 64 failed");
}

}  // namespace
}  // namespace vexan::core
