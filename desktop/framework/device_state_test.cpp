// How the device slot follows the player: a player that left the bus ends the connection.

#include "desktop/framework/device_state.h"

#include <gtest/gtest.h>

#include "desktop/framework/watched_transport.h"
#include "testing/command_harness.h"

namespace vexan::desktop {
namespace {

using testing::Answer;
using testing::CommandHarness;
using vexan::testing::SimPlayer;

// Each test starts connected, with one file on each unit and the listing of unit 0 already cached,
// so that a test can tell whether losing the player empties the cache.
class PlayerGone : public ::testing::Test {
 protected:
  void SetUp() override {
    player_.add_file(0, testing::file_info("a"), core::Bytes(2000, 3));
    player_.add_file(1, testing::file_info("b"), core::Bytes(2000, 4));
    ASSERT_TRUE(harness_.connect());
    ASSERT_TRUE(harness_.invoke("list_songs", R"({"memUnit":0})").ok);
    ASSERT_TRUE(harness_.device_state().song_cache().filled(0));
  }

  // A gone player is let go when the device lock is next taken or released, so a command runs
  // first and the transports are counted after it.
  void expect_let_go() {
    EXPECT_EQ(harness_.invoke("is_connected"), (Answer{true, "false"}));
    EXPECT_EQ(harness_.bus().alive_transports(), 0);
    EXPECT_FALSE(harness_.device_state().song_cache().filled(0));
    // With the listing still cached this could succeed without a player; the not-connected error
    // shows that neither is left.
    EXPECT_EQ(harness_.invoke("list_songs", R"({"memUnit":0})"),
              (Answer{false, R"("设备未连接")"}));
  }

  SimPlayer player_;
  // Declared after the player it points to, so it is destroyed first.
  CommandHarness harness_{&player_};
};

TEST_F(PlayerGone, FailedTransferAnswersItsOwnErrorThenTheConnectionEnds) {
  player_.disconnect();
  const Answer storage = harness_.invoke("get_storage", R"({"memUnit":0})");
  EXPECT_FALSE(storage.ok);
  // The command that meets the loss reports the transport's own error; the not-connected answer is
  // for the commands after it.
  EXPECT_NE(storage.json.find("device disconnected"), std::string::npos) << storage.json;
  expect_let_go();
}

TEST_F(PlayerGone, RemovalNoticeEndsAnIdleConnection) {
  player_.unplug();
  // No call reached the player: the removal alone ends the connection.
  player_.clear_wire_log();
  expect_let_go();
  // The log was cleared after the setup, so an entry here could only come from the commands in
  // expect_let_go().
  EXPECT_TRUE(player_.wire_log().empty());
}

// An error made by usb() rather than usb_device_gone() says nothing about the player having left,
// so the transport and the cached listing must both survive it.
TEST_F(PlayerGone, OtherFailuresKeepTheConnection) {
  // Every retry of the command fails the same way.
  player_.fail_call(1, core::CoreError::usb("bulk_in: endpoint stalled"), 100);
  EXPECT_FALSE(harness_.invoke("get_storage", R"({"memUnit":0})").ok);
  EXPECT_EQ(harness_.invoke("is_connected"), (Answer{true, "true"}));
  EXPECT_TRUE(harness_.device_state().song_cache().filled(0));
  EXPECT_EQ(harness_.bus().alive_transports(), 1);
}

TEST_F(PlayerGone, ReplugAndConnectListsBothUnitsAgain) {
  player_.unplug();
  // This command lets the state notice the removal and drop the old transport before the player is
  // back.
  EXPECT_EQ(harness_.invoke("is_connected"), (Answer{true, "false"}));
  player_.plug_in();
  ASSERT_TRUE(harness_.connect());
  // The titles differ per unit, "a" on unit 0 and "b" on unit 1, so a listing taken from the wrong
  // unit would show.
  const Answer internal = harness_.invoke("list_songs", R"({"memUnit":0})");
  const Answer sd = harness_.invoke("list_songs", R"({"memUnit":1})");
  ASSERT_TRUE(internal.ok) << internal.json;
  ASSERT_TRUE(sd.ok) << sd.json;
  EXPECT_NE(internal.json.find("\"title\":\"a\""), std::string::npos);
  EXPECT_NE(sd.json.find("\"title\":\"b\""), std::string::npos);
  // Exactly one: the transport from before the removal is gone and the new one is open.
  EXPECT_EQ(harness_.bus().alive_transports(), 1);
}

TEST_F(PlayerGone, UnplugInTheMiddleOfAListingEndsThatListingWithItsError) {
  // The setup cached this unit; without emptying it the listing could be answered from the cache
  // and never reach the latch.
  harness_.device_state().invalidate_song_cache(0);
  harness_.bus().latch().arm();
  auto listing = harness_.start("list_songs", R"({"memUnit":0})");
  ASSERT_TRUE(harness_.bus().latch().wait_reached());
  // Started while the listing is held at the latch, so its answer shows what a command sees once
  // the listing has met the loss.
  auto connected = harness_.start("is_connected");
  // The player goes before the latch is released, so the stopped listing resumes against a device
  // that is no longer there.
  player_.unplug();
  harness_.bus().latch().release();
  const Answer listed = listing.get();
  EXPECT_FALSE(listed.ok);
  EXPECT_NE(listed.json.find("device disconnected"), std::string::npos) << listed.json;
  EXPECT_EQ(connected.get(), (Answer{true, "false"}));
  EXPECT_EQ(harness_.bus().alive_transports(), 0);
}

// The link is let go on the transport's word that the device is gone, whatever the text says.
TEST(WatchedTransport, NotesAGoneDeviceFromTheErrorNotFromItsWording) {
  struct Case {
    core::CoreError error;
    bool gone;
  };
  // "bulk_in: device disconnected" appears twice with opposite results: only the kind of error
  // differs. Texts naming control_in or reset are also returned from a bulk_in call, since the
  // wording must not matter.
  const Case cases[] = {
      {core::CoreError::usb_device_gone("bulk_in: device disconnected"), true},
      {core::CoreError::usb_device_gone("control_in(req=0x69): device disconnected"), true},
      {core::CoreError::usb_device_gone("reset (set_alt_setting): No such device (it may have "
                                        "been disconnected)"),
       true},
      {core::CoreError::usb_device_gone("bulk_in: 设备已拔出"), true},
      {core::CoreError::usb("bulk_in: device disconnected"), false},
      {core::CoreError::usb("bulk_in: endpoint stalled"), false},
      {core::CoreError::usb("control_in(req=0x60): transfer was cancelled"), false},
      {core::CoreError::device("device disconnected"), false},
      {core::CoreError::parse("parse_rio_file: buffer too short (got 64, need 2048)"), false},
  };
  for (const Case& c : cases) {
    // A new player and transport for each case keep a gone device noted in one case from carrying
    // over into the next.
    SimPlayer player;
    player.fail_call(1, c.error);
    WatchedTransport transport(std::make_unique<vexan::testing::SimTransport>(player));
    // The call has to fail in every case, including those where the device is not gone; otherwise
    // there would be no error to judge.
    EXPECT_FALSE(transport.bulk_in(core::kBulkInEndpoint, 64).ok());
    EXPECT_EQ(transport.device_gone(), c.gone) << c.error.display();
  }
}

}  // namespace
}  // namespace vexan::desktop
