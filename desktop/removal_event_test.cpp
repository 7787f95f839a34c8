// The page hears by an event the moment the connection to a player that left the bus ends:
// at once when the link is idle, when the command that holds the device lock lets it go, and
// never for a removal that ends no connection or for a close the page asked for.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "desktop/framework/progress_events.h"
#include "testing/command_harness.h"

namespace vexan::desktop {
namespace {

using namespace std::chrono_literals;
using testing::Answer;
using testing::CommandHarness;
using testing::RecordedEvent;
using vexan::testing::SimPlayer;

class RemovalEvent : public ::testing::Test {
 protected:
  void SetUp() override {
    player_.add_file(0, testing::file_info("a"), core::Bytes(20000, 3));
    ASSERT_TRUE(harness_.connect());
    ASSERT_TRUE(harness_.invoke("list_songs", R"({"memUnit":0})").ok);
    harness_.shell().clear();
  }

  long removed_events() {
    const auto events = harness_.shell().events();
    return std::ranges::count(events, std::string(kDeviceRemovedEvent), &RecordedEvent::name);
  }

  SimPlayer player_;
  CommandHarness harness_{&player_};
};

TEST_F(RemovalEvent, AnIdleLinkEndsAtTheRemovalNoticeAndThePageIsTold) {
  player_.unplug();
  harness_.bus().announce_removal();

  EXPECT_EQ(harness_.shell().events(), (std::vector<RecordedEvent>{{"device-removed", "{}"}}));
  EXPECT_FALSE(harness_.device_state().song_cache().filled(0));
  EXPECT_EQ(harness_.invoke("is_connected"), (Answer{true, "false"}));
  EXPECT_EQ(harness_.bus().alive_transports(), 0);
  EXPECT_EQ(removed_events(), 1);
}

TEST_F(RemovalEvent, ACommandHoldingTheLockEndsTheLinkWhenItLetsGoAndThePageHearsBeforeItsAnswer) {
  harness_.bus().latch().arm();
  auto storage = harness_.start("get_storage", R"({"memUnit":0})");
  ASSERT_TRUE(harness_.bus().latch().wait_reached());
  player_.unplug();
  harness_.bus().announce_removal();
  // The lock is held: nothing is closed behind the command's back.
  EXPECT_EQ(removed_events(), 0);

  harness_.bus().latch().release();
  EXPECT_FALSE(storage.get().ok);
  const auto timeline = harness_.shell().timeline();
  ASSERT_EQ(timeline.size(), 2u);
  EXPECT_EQ(timeline[0], "event device-removed {}");
  EXPECT_TRUE(timeline[1].starts_with("error ")) << timeline[1];
  EXPECT_EQ(harness_.invoke("is_connected"), (Answer{true, "false"}));
}

TEST_F(RemovalEvent, ATransferThatFindsThePlayerGoneWithoutANoticeEndsTheLinkToo) {
  // A bus that hears of no removals (libusb on Windows): the next call finds it out.
  player_.unplug();
  EXPECT_FALSE(harness_.invoke("get_storage", R"({"memUnit":0})").ok);
  EXPECT_EQ(removed_events(), 1);
}

TEST_F(RemovalEvent, NothingIsToldForARemovalThatEndsNoConnectionOrForAClose) {
  // A removal notice while the held player is still there (another device left).
  harness_.bus().announce_removal();
  EXPECT_EQ(harness_.invoke("is_connected"), (Answer{true, "true"}));

  EXPECT_TRUE(harness_.invoke("close_device").ok);
  player_.unplug();
  harness_.bus().announce_removal();
  EXPECT_EQ(removed_events(), 0);
}

}  // namespace
}  // namespace vexan::desktop
