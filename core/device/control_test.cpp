/*
 * Runs the control requests against a simulated player and checks what went over the wire. The
 * single request is checked for its setup and an untouched reply. The retrying command is driven
 * by a table: each case scripts wire errors first and bad statuses after them, then states the
 * attempts and the final answer. A counting sleeper records the pauses.
 */
#include "core/device/control.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/fake_time.h"
#include "testing/sim_player.h"
#include "testing/sim_transport.h"
#include "testing/wire_summary.h"

namespace vexan::core {
namespace {

using std::chrono::milliseconds;
using testing::CountingSleeper;
using testing::SimPlayer;
using testing::SimTransport;

TEST(ControlRequest, AsksForTwelveBytesAndPassesTheReplyOnUninspected) {
  SimPlayer player;
  SimTransport transport(player);
  // A first byte of 0x00 would be a refusal for send_command; here it has to come back as a
  // success, with both bytes intact.
  player.inject_status(0x65, {0x00, 0x07});

  const Result<Bytes> reply = control_request(transport, 0x65, 3, 4);

  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply.value(), (Bytes{0x00, 0x07}));
  const auto log = player.wire_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].setup, (ControlSetup{.request = 0x65, .value = 3, .index = 4, .length = 12}));
}

// One scripted run. The defaults describe a failing command, so accepted cases set ok and failing
// ones set the error text.
struct CommandCase {
  std::string name{};
  std::vector<Bytes> bad_statuses{};  // answered by the first attempts, in order
  int transport_errors_first = 0;     // attempts failing on the wire before the statuses
  bool ok = false;
  std::size_t attempts = 0;
  std::string error{};  // display text when not ok
};

class SendCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(SendCommand, CountsAttemptsAndPauses) {
  const CommandCase& c = GetParam();
  SimPlayer player;
  SimTransport transport(player);
  CountingSleeper sleeper;
  if (c.transport_errors_first > 0) {
    // The scripted wire errors begin with the first call, so they use up attempts before an
    // injected status is read.
    player.fail_call(1, CoreError::usb("control_in(req=0x68): transfer was cancelled"),
                     c.transport_errors_first);
  }
  // Once these statuses are used up the simulated player accepts by itself, which is how a case
  // with one bad status ends well on its second attempt.
  for (const Bytes& status : c.bad_statuses) player.inject_status(0x68, status);

  const Result<Bytes> reply = send_command(transport, 0x68, 1, 0, sleeper);

  EXPECT_EQ(reply.ok(), c.ok);
  if (reply.ok()) {
    EXPECT_EQ(reply.value().at(0), 0x01);
  } else {
    EXPECT_EQ(reply.error().display(), c.error);
  }
  // Attempts that fail on the wire are logged too, so the log size is the number of attempts made.
  EXPECT_EQ(player.wire_log().size(), c.attempts);
  // Each failed attempt is followed by a pause and an accepted one is not: four attempts ending in
  // success give 3 pauses, four failures give 4.
  const std::size_t failures = c.ok ? c.attempts - 1 : c.attempts;
  EXPECT_EQ(sleeper.pauses(), std::vector<milliseconds>(failures, milliseconds(50)));
}

// Shared text for a reply without bytes, which is reported as status 0x00.
const std::string kBadStatus00 =
    "device error: send_command(0x68, 1, 0): status[0]=0x00 (expected 0x01)";

// The cases sit on the edges of the retry rule: success on the first and on the fourth attempt,
// and failure after the fourth. The mixed case has one wire error and three bad statuses, 1 + 3 =
// 4 attempts, and must report the last status, 0x7f, not the wire error. The lambda at the end
// supplies the test names, which GoogleTest requires to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendCommand,
    ::testing::Values(
        CommandCase{.name = "AcceptedAtOnce", .ok = true, .attempts = 1},
        CommandCase{
            .name = "OneByteStatusIsAccepted", .bad_statuses = {{0x01}}, .ok = true, .attempts = 1},
        CommandCase{
            .name = "EmptyReplyThenAccepted", .bad_statuses = {{}}, .ok = true, .attempts = 2},
        CommandCase{.name = "ThreeFailuresThenAccepted",
                    .bad_statuses = {{0x02}, {}, {0x00}},
                    .ok = true,
                    .attempts = 4},
        CommandCase{.name = "EmptyReplyFourTimesIsStatusZero",
                    .bad_statuses = {{}, {}, {}, {}},
                    .attempts = 4,
                    .error = kBadStatus00},
        CommandCase{.name = "TransportErrorThenBadStatusesEndsWithTheLastStatus",
                    .bad_statuses = {{0x05}, {0x06}, {0x7f}},
                    .transport_errors_first = 1,
                    .attempts = 4,
                    .error = "device error: send_command(0x68, 1, 0): status[0]=0x7f "
                             "(expected 0x01)"},
        CommandCase{.name = "SilentDeviceEndsWithTheFourthTimeout",
                    .transport_errors_first = 4,
                    .attempts = 4,
                    .error = "USB transport error: control_in(req=0x68): transfer was "
                             "cancelled"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vexan::core
