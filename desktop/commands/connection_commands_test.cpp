/*
 * Drives the connection commands through the harness on a simulated USB bus and compares the exact
 * JSON answers. The bus lists devices in the order they were added, which decides the one
 * `open_device` takes. It also records what was opened and counts the transports still alive, so
 * the tests can tell whether a failed, repeated or closed connection left the right link in place.
 * Storage and song listings serve as probes for the held player and its cache.
 */
#include "desktop/commands/connection_commands.h"

#include <gtest/gtest.h>

#include "testing/command_harness.h"
#include "testing/log_capture.h"

namespace vexan::desktop {
namespace {

using testing::Answer;
using testing::CommandHarness;
using vexan::testing::LogCapture;
using vexan::testing::SimPlayer;

// The vendor id is written in hex but the product ids in decimal: 20485 is 0x5005 and 20489 is
// 0x5009. The gap at 20488, 0x5008, is the device that the tests below use as a near miss.
constexpr const char* kNoRio =
    "\"device error: no Rio S-Series device found (vid=0x045a, pids=[20485, 20486, 20487, "
    "20489])\"";
constexpr const char* kRioStatus = R"({"connected":true,"model":"Rio S-Series"})";

// The last two fields are fixed, so two calls with the same arguments give equal descriptions,
// which the checks on `opened()` rely on.
core::UsbDeviceDescription device(std::uint16_t vid, std::uint16_t pid, std::string product = "",
                                  std::string manufacturer = "") {
  return core::UsbDeviceDescription{vid, pid, std::move(product), std::move(manufacturer), 1, 9};
}

TEST(ConnectionCommands, WithNoDeviceAttached) {
  CommandHarness harness;
  EXPECT_EQ(harness.invoke("list_usb_devices"), (Answer{true, "[]"}));
  EXPECT_EQ(harness.invoke("open_device"), (Answer{false, kNoRio}));
  EXPECT_EQ(harness.invoke("is_connected"), (Answer{true, "false"}));
  EXPECT_EQ(harness.invoke("open_device_force", R"({"vid":1,"pid":2})"),
            (Answer{false, "\"device error: no USB device found (vid=0x0001, pid=0x0002)\""}));
}

TEST(ConnectionCommands, ListsEveryDeviceInBusOrder) {
  CommandHarness harness;
  harness.bus().add_device(device(0x045A, 0x5008, "Rio S35S", "Diamond"));
  harness.bus().add_device(device(0x1D6B, 0x0002));
  // The command reads no arguments, so a stray key changes nothing.
  EXPECT_EQ(harness.invoke("list_usb_devices", R"({"anything":1})"),
            (Answer{true, R"([{"vid":"0x045a","pid":"0x5008","vid_num":1114,"pid_num":20488,)"
                          R"("name":"Rio S35S","manufacturer":"Diamond","is_diamond":true},)"
                          R"({"vid":"0x1d6b","pid":"0x0002","vid_num":7531,"pid_num":2,)"
                          R"("name":"","manufacturer":"","is_diamond":false}])"}));
  // 0x5008 is a Diamond device but not an S-Series player.
  EXPECT_EQ(harness.invoke("open_device"), (Answer{false, kNoRio}));
  // The choice is made from the listed ids alone, before a device is opened.
  EXPECT_TRUE(harness.bus().opened().empty());
}

TEST(ConnectionCommands, EnumerationFailureIsAUsbError) {
  CommandHarness harness;
  harness.bus().fail_listing(core::CoreError::usb("LIBUSB_ERROR_NO_MEM"));
  // Both commands list the bus through the same helper, so they share the "list_devices" step in
  // front of the bus's own text.
  const Answer expected{false, "\"USB transport error: list_devices: LIBUSB_ERROR_NO_MEM\""};
  EXPECT_EQ(harness.invoke("list_usb_devices"), expected);
  EXPECT_EQ(harness.invoke("open_device"), expected);
}

TEST(ConnectionCommands, OpenDeviceConnectsToTheFirstPlayerAndRunsTheHandshake) {
  SimPlayer first;
  SimPlayer second;
  CommandHarness harness;
  // Comes first on the bus but is not an S-Series player, so it is passed over. Of the two players
  // after it, the one added first is opened.
  harness.bus().add_device(device(0x045A, 0x5008));
  harness.bus().add_device(testing::rio_device(0x5006), &first);
  harness.bus().add_device(testing::rio_device(0x5007), &second);

  EXPECT_EQ(harness.invoke("open_device"), (Answer{true, kRioStatus}));
  EXPECT_EQ(harness.bus().opened(), std::vector{testing::rio_device(0x5006)});
  // The handshake is given the context's clock, and its time arrives at the player.
  EXPECT_EQ(first.host_time(), 1700000000u);
  EXPECT_TRUE(second.wire_log().empty());
  EXPECT_EQ(harness.invoke("is_connected"), (Answer{true, "true"}));
}

TEST(ConnectionCommands, ForceOpenTakesTheExactIdsAndNamesThem) {
  SimPlayer player;
  CommandHarness harness;
  // `open_device` would take this player, but a forced open needs both ids to match. 1114 and
  // 20488 are 0x045a and 0x5008, the device added next.
  harness.bus().add_device(testing::rio_device(0x5005));
  harness.bus().add_device(device(0x045A, 0x5008), &player);
  EXPECT_EQ(harness.invoke("open_device_force", R"({"vid":1114,"pid":20488})"),
            (Answer{true, R"({"connected":true,"model":"USB 0x045a:0x5008"})"}));
  EXPECT_EQ(harness.bus().opened(), std::vector{device(0x045A, 0x5008)});
}

// Only a refusal of access gains the line on getting access, and only it is logged; the text the
// failure came with stays in front.
TEST(ConnectionCommands, OpenRefusedForLackOfAccessSaysHowToGetAccess) {
  struct Case {
    core::CoreError failure;
    std::string answer;
    bool logged;
  };
  const std::string denied = "open device: Access denied (insufficient permissions)";
  const std::vector<Case> cases{
      {core::CoreError::usb_access_denied(denied),
       "USB transport error: " + denied + "\n" + std::string(kAccessDeniedHint), true},
      // The same words without the kind are not a refusal of access.
      {core::CoreError::usb(denied), "USB transport error: " + denied, false},
      {core::CoreError::usb_device_gone("open device: No such device"),
       "USB transport error: open device: No such device", false},
  };
  for (const Case& c : cases) {
    // A new harness for each case keeps the failure set on the bus, and any link, from reaching
    // the next one.
    CommandHarness harness;
    harness.bus().add_device(testing::rio_device(0x5006));
    harness.bus().fail_open(c.failure);
    const LogCapture logs;

    const Answer answer = harness.invoke("open_device");

    // The hint follows a line break, which JSON has to escape, so the expected text goes through
    // the JSON writer too.
    EXPECT_EQ(answer, (Answer{false, Json(c.answer).dump()})) << c.answer;
    const auto records = logs.records("vexan_desktop::commands");
    if (c.logged) {
      ASSERT_EQ(records.size(), 1u);
      EXPECT_EQ(records[0].level, spdlog::level::warn);
      EXPECT_EQ(records[0].message, "opening the player: USB transport error: " + denied);
    } else {
      EXPECT_TRUE(records.empty()) << c.answer;
    }
    // A refused open leaves no player held, whatever the kind of failure.
    EXPECT_EQ(harness.invoke("is_connected"), (Answer{true, "false"}));
  }
}

TEST(ConnectionCommands, FailedOpenKeepsTheHeldTransport) {
  SimPlayer player;
  SimPlayer broken;
  CommandHarness harness(&player);
  harness.bus().add_device(device(0x1234, 0x0001));           // cannot be opened
  harness.bus().add_device(device(0x1234, 0x0002), &broken);  // fails its handshake
  ASSERT_EQ(harness.invoke("open_device"), (Answer{true, kRioStatus}));

  // 4660 is 0x1234, the vendor id of the two extra devices.
  EXPECT_EQ(harness.invoke("open_device_force", R"({"vid":4660,"pid":1})"),
            (Answer{false, "\"USB transport error: open: LIBUSB_ERROR_ACCESS\""}));
  // This device can be opened, but being cut off it fails the handshake. The new transport is then
  // dropped before it could replace the held one.
  broken.disconnect();
  const Answer handshake = harness.invoke("open_device_force", R"({"vid":4660,"pid":2})");
  EXPECT_FALSE(handshake.ok);
  EXPECT_TRUE(handshake.json.starts_with("\"USB transport error: ")) << handshake.json;

  // The first player is still the one in use, and it is the only transport alive.
  EXPECT_EQ(harness.bus().alive_transports(), 1);
  // The log still holds the traffic of the first handshake. Once it is cleared, new entries can
  // only come from the storage call, which proves that this player is still in use.
  player.clear_wire_log();
  EXPECT_TRUE(harness.invoke("get_storage", R"({"memUnit":0})").ok);
  EXPECT_FALSE(player.wire_log().empty());
}

TEST(ConnectionCommands, SecondOpenReplacesTheTransportAndKeepsTheCache) {
  SimPlayer player;
  player.add_file(0, testing::file_info("a"), core::Bytes(100, 1));
  CommandHarness harness(&player);
  ASSERT_TRUE(harness.invoke("open_device").ok);
  ASSERT_TRUE(harness.invoke("list_songs", R"({"memUnit":0})").ok);

  // The chosen device is the one already held, so this takes the `reopen_held` path: the old link
  // closes before the new one opens, and one transport remains.
  EXPECT_EQ(harness.invoke("open_device"), (Answer{true, kRioStatus}));
  EXPECT_EQ(harness.bus().alive_transports(), 1);
  // Only a failed reopen clears the remembered walks, so the listing made before it is kept.
  EXPECT_TRUE(harness.device_state().song_cache().filled(0));
}

TEST(ConnectionCommands, CloseDeviceDropsTheTransportAndEmptiesTheCache) {
  SimPlayer player;
  player.add_file(0, testing::file_info("a"), core::Bytes(100, 1));
  CommandHarness harness(&player);

  // Without a device it still answers null.
  EXPECT_EQ(harness.invoke("close_device"), (Answer{true, "null"}));

  ASSERT_TRUE(harness.invoke("open_device").ok);
  ASSERT_TRUE(harness.invoke("list_songs", R"({"memUnit":0})").ok);
  EXPECT_EQ(harness.invoke("close_device"), (Answer{true, "null"}));
  EXPECT_EQ(harness.bus().alive_transports(), 0);
  EXPECT_FALSE(harness.device_state().song_cache().filled(0));
  EXPECT_EQ(harness.invoke("is_connected"), (Answer{true, "false"}));
  // A listing looks for a fresh walk before it asks for the player. Had the earlier walk survived
  // the close, this could have been answered with the old songs instead of the error.
  EXPECT_EQ(harness.invoke("list_songs", R"({"memUnit":0})"), (Answer{false, "\"设备未连接\""}));
}

}  // namespace
}  // namespace vexan::desktop
