/*
 * Drives the delete exchange against a simulated device and checks both the traffic and what is
 * left on the player. Failures are provoked at the opening command and at each of the two tokens,
 * and each must end with the abort packet as the last write. The abort is also tested alone, with
 * and without a connected player.
 */
#include "core/device/delete.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/protocol/file_record.h"
#include "testing/sim_device.h"

namespace vexan::core {
namespace {

using testing::SimDevice;
using testing::SimFileInfo;

TEST(DeleteFile, SendsARecordCarryingOnlyTheNumberAndTheFileIsGone) {
  SimDevice sim;
  // A second file on the same unit shows that the delete picks its target by number.
  const std::uint32_t keep = sim.player.add_file(1, {}, Bytes(3, 1));
  const std::uint32_t gone = sim.player.add_file(1, {.title = "x"}, Bytes(5, 2));

  ASSERT_TRUE(delete_file(sim.transport, 1, gone, sim.sleeper).ok());

  EXPECT_EQ(sim.wire(), (std::vector<std::string>{"control_in 0x78 1 0", "bulk_in 64",
                                                  "bulk_out 2048", "bulk_in 64"}));
  RioFile only_number;
  only_number.file_no = gone;
  EXPECT_EQ(testing::last_bulk_out(sim.player.wire_log()), build_file_record(only_number));
  EXPECT_FALSE(sim.player.file(1, gone).has_value());
  EXPECT_TRUE(sim.player.file(1, keep).has_value());
  // A reply left unread would be taken for the answer to the next operation.
  EXPECT_EQ(sim.player.pending_replies(), 0u);
}

TEST(DeleteFile, WrongTokensAreMagicAndEndWithTheAbortPacket) {
  struct Case {
    std::string name;
    bool replace_start;  // else the file is missing, so the player does not answer "SRIODELD"
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{{"start", true, "SRIODELS (context: delete init)"},
                                         {"done", false, "SRIODELD (context: delete done)"}}) {
    SimDevice sim;
    const std::uint32_t file_no = sim.player.add_file(0, {}, Bytes(3, 1));
    // Another eight-letter token in place of the expected one, so the check has to compare the
    // name and cannot settle for a reply having arrived.
    if (c.replace_start) sim.player.replace_reply(1, Bytes{'S', 'R', 'I', 'O', 'D', 'A', 'T', 'A'});
    // 999 was not given to a file here, so the start token passes and the second check is the one
    // that fails.
    const Status status =
        delete_file(sim.transport, 0, c.replace_start ? file_no : 999, sim.sleeper);
    ASSERT_FALSE(status.ok()) << c.name;
    EXPECT_EQ(status.error().kind(), CoreError::Kind::Magic) << c.name;
    EXPECT_EQ(status.error().expected(), c.expected) << c.name;
    EXPECT_EQ(sim.wire().back(), "bulk_out CRIOABRT") << c.name;
    // In neither case may the file go: the first fails before a record is sent, the second names
    // another number.
    EXPECT_TRUE(sim.player.file(0, file_no).has_value()) << c.name;
  }
}

TEST(DeleteFile, RefusedRequestStillSendsTheAbortPacket) {
  SimDevice sim;
  // Without the card the player refuses requests for unit 1, so the exchange fails before the
  // first token.
  sim.player.remove_sd_card();
  const Status status = delete_file(sim.transport, 1, 5, sim.sleeper);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().display(),
            "device error: send_command(0x78, 1, 0): status[0]=0x00 (expected 0x01)");
  EXPECT_EQ(sim.wire().back(), "bulk_out CRIOABRT");
  // The command used up its four attempts, with a pause after each, before the abort was sent.
  EXPECT_EQ(sim.sleeper.pauses().size(), 4u);
}

TEST(AbortTransfer, WritesTheTokenAndFiftySixZerosAndSwallowsAFailedWrite) {
  SimDevice sim;
  abort_transfer(sim.transport);
  Bytes expected(64, 0);
  const std::string token = "CRIOABRT";
  std::copy(token.begin(), token.end(), expected.begin());
  EXPECT_EQ(testing::last_bulk_out(sim.player.wire_log()), expected);

  sim.player.disconnect();
  abort_transfer(sim.transport);  // returns normally
  // The log keeps the failed write, which shows that the abort was attempted and its error
  // dropped.
  EXPECT_EQ(sim.wire().back(), "bulk_out CRIOABRT failed");
}

}  // namespace
}  // namespace vexan::core
