/*
 * Drives vexan's commands end to end: JSON arguments enter through a `CommandHost`, pass the
 * libusb transport and reach a `SimPlayer` on an emulated bus. The tests look at both ends, the
 * JSON that comes back and what the player holds or has seen. `invoke` waits for each answer, so
 * the commands of a test run one after another. Many answers are compared as whole strings, so a
 * changed key order or wording fails here too.
 */
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "desktop/command_host.h"
#include "testing/command_harness.h"
#include "testing/fake_time.h"
#include "testing/sim_player.h"
#include "testing/usb/emulated_usb_bus.h"
#include "testing/usb/seeded_player.h"
#include "transport_usb/libusb_bus.h"

namespace vexan::testing::usb {
namespace {

using desktop::testing::Answer;
using ::testing::HasSubstr;

constexpr const char* kRioStatus = R"({"connected":true,"model":"Rio S-Series"})";
// The bound driver is what makes a claim of this device fail as busy in the forced open below.
const EmulatedDeviceProfile kKeyboard{.vendor_id = 0x046D,
                                      .product_id = 0xC31C,
                                      .product = "USB Keyboard",
                                      .manufacturer = "Logitech",
                                      .driver_bound = true};

// The name has to be built before the title is moved away, as the parameter's value is unspecified
// afterwards. `song("Kept")` is stored as "Kept.mp3".
SimFileInfo song(std::string title) {
  SimFileInfo info;
  info.name = title + ".mp3";
  info.title = std::move(title);
  return info;
}

// The command layer over the real libusb bus, whose devices are on an emulated bus. Devices are
// added first, then `start` builds the command host.
class CommandsOverUsb : public ::testing::Test {
 protected:
  void start() {
    host_ = std::make_unique<desktop::CommandHost>(
        shell_, vexan::usb::make_libusb_bus(sleeper_),
        desktop::CommandHostOptions{.clock = &clock_, .sleeper = &sleeper_});
  }

  // Turns the callback of `dispatch_command` into a return value by waiting on a promise. A
  // command that is taken must answer exactly once: without an answer the wait never ends, and a
  // second `set_value` would throw. The callback holds a share of the promise, so the promise
  // stays alive for as long as the callback does.
  Answer invoke(std::string_view name, std::string_view args = "{}") {
    auto promise = std::make_shared<std::promise<Answer>>();
    auto answer = promise->get_future();
    const bool taken =
        host_->dispatch_command(name, std::string(args), [promise](bool ok, std::string json) {
          promise->set_value({ok, std::move(json)});
        });
    // This has to come before the wait, since no answer can be expected for a command that was not
    // taken.
    if (!taken) return {false, "<declined>"};
    return answer.get();
  }

  // The order of the members matters: `host_` is declared last and so destroyed first, while the
  // shell, clock, sleeper and bus it was built on still exist.
  SimPlayer player_;
  EmulatedUsbBus bus_;
  CountingSleeper sleeper_;
  const FixedClock clock_ = FixedClock::at_unix_seconds(1'700'000'000);
  desktop::testing::RecordingShell shell_;
  std::unique_ptr<desktop::CommandHost> host_;
};

TEST_F(CommandsOverUsb, ListUsbDevicesShowsEveryDeviceOnTheBus) {
  bus_.add_player(player_);
  bus_.add_device(kKeyboard);
  bus_.add_device({.vendor_id = 0x1234, .product_id = 0x0001, .product = "", .manufacturer = ""});
  start();

  // The ids appear twice, as hex text and as decimal numbers: 0x045a is 1114 and 0x5005 is 20485.
  // The last device shows that missing names are listed as empty strings.
  EXPECT_EQ(invoke("list_usb_devices"),
            (Answer{true, R"([{"vid":"0x045a","pid":"0x5005","vid_num":1114,"pid_num":20485,)"
                          R"("name":"Rio S Series","manufacturer":"Diamond Multimedia",)"
                          R"("is_diamond":true},)"
                          R"({"vid":"0x046d","pid":"0xc31c","vid_num":1133,"pid_num":49948,)"
                          R"("name":"USB Keyboard","manufacturer":"Logitech","is_diamond":false},)"
                          R"({"vid":"0x1234","pid":"0x0001","vid_num":4660,"pid_num":1,)"
                          R"("name":"","manufacturer":"","is_diamond":false}])"}));
}

TEST_F(CommandsOverUsb, WithNoDeviceNothingIsListedOrOpened) {
  start();
  EXPECT_EQ(invoke("list_usb_devices"), (Answer{true, "[]"}));
  // Errors are JSON strings too, hence the escaped quotes inside the text. The product ids are
  // decimal: 20485 to 20487 are 0x5005 to 0x5007, and 20489 is 0x5009.
  EXPECT_EQ(invoke("open_device"),
            (Answer{false,
                    "\"device error: no Rio S-Series device found (vid=0x045a, pids=[20485, "
                    "20486, 20487, 20489])\""}));
}

TEST_F(CommandsOverUsb, OpenDeviceRunsTheHandshakeAndTheStorageShowsTheMissingSdCard) {
  player_.remove_sd_card();
  bus_.add_device(kKeyboard);
  bus_.add_player(player_);
  start();

  EXPECT_EQ(invoke("open_device"), (Answer{true, kRioStatus}));
  EXPECT_EQ(invoke("is_connected"), (Answer{true, "true"}));
  // The player has this time only from the handshake, which sends the value of the fixed clock.
  EXPECT_EQ(player_.host_time(), 1'700'000'000u);
  const Answer internal = invoke("get_storage", R"({"memUnit":0})");
  const Answer sd_card = invoke("get_storage", R"({"memUnit":1})");
  EXPECT_THAT(internal.json, HasSubstr(R"("mem_unit":0,"present":true)"));
  // A missing card is no error: the command succeeds with `present` false and all sizes zero.
  EXPECT_EQ(sd_card,
            (Answer{true, R"({"mem_unit":1,"present":false,"size":0,"used":0,"free":0,)"
                          R"("size_formatted":"0.0MB used / 0.0MB free / 0.0MB total"})"}));
}

TEST_F(CommandsOverUsb, ForcedOpenOfAKeyboardFailsAtTheClaimAndKeepsThePlayer) {
  player_.add_file(0, song("Kept"), core::Bytes(100, 1));
  bus_.add_player(player_);
  bus_.add_device(kKeyboard);
  start();
  ASSERT_EQ(invoke("open_device"), (Answer{true, kRioStatus}));

  // 1133 and 49948 are the keyboard's 0x046D and 0xC31C. The message names attempt 5, so the claim
  // was tried again before the command gave up.
  EXPECT_EQ(invoke("open_device_force", R"({"vid":1133,"pid":49948})"),
            (Answer{false, "\"USB transport error: claim interface (attempt 5): Resource busy\""}));
  EXPECT_EQ(invoke("is_connected"), (Answer{true, "true"}));
  // Listing a song shows that the earlier connection still carries requests, which the answer of
  // `is_connected` alone would not prove.
  EXPECT_THAT(invoke("list_songs", R"({"memUnit":0})").json, HasSubstr(R"("title":"Kept")"));
}

TEST_F(CommandsOverUsb, OfTwoPlayersTheFirstOnTheBusIsOpened) {
  SimPlayer second;
  // This device has the right vendor and comes first on the bus, but 0x5008 (20488) is not among
  // the accepted product ids, so it has to be passed over. The player after it uses 0x5006, which
  // is accepted.
  bus_.add_device({.vendor_id = 0x045A, .product_id = 0x5008, .product = "Not an S-Series"});
  bus_.add_player(player_, {.product_id = 0x5006});
  bus_.add_player(second);
  start();

  EXPECT_EQ(invoke("open_device"), (Answer{true, kRioStatus}));
  EXPECT_EQ(player_.host_time(), 1'700'000'000u);
  // The second player must stay untouched: it got no clock, and its wire log is empty.
  EXPECT_EQ(second.host_time(), std::nullopt);
  EXPECT_THAT(second.wire_log(), ::testing::IsEmpty());
}

TEST_F(CommandsOverUsb, ForcedOpenOfThePlayerNamesItsIds) {
  bus_.add_player(player_);
  start();
  // These are the same ids that `open_device` finds by itself, yet a forced open answers with the
  // ids in place of the model name.
  EXPECT_EQ(invoke("open_device_force", R"({"vid":1114,"pid":20485})"),
            (Answer{true, R"({"connected":true,"model":"USB 0x045a:0x5005"})"}));
}

TEST_F(CommandsOverUsb, SongListsAndDownloadsThroughLibusb) {
  // The pattern repeats every 253 bytes, which does not divide a power of two, so a block lost,
  // repeated or swapped would change the contents: offset 0 holds 0, offset 16384 holds 192.
  core::Bytes data(20'000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i % 253);
  const std::uint32_t file_no = player_.add_file(0, song("Over USB"), data);
  bus_.add_player(player_);
  start();
  ASSERT_EQ(invoke("open_device"), (Answer{true, kRioStatus}));
  const auto target = std::filesystem::path(::testing::TempDir()) / "over_usb.mp3";

  EXPECT_THAT(invoke("list_songs", R"({"memUnit":0})").json, HasSubstr(R"("title":"Over USB")"));
  const Answer downloaded = invoke(
      "download_song",
      fmt::format(R"({{"fileNo":{},"memUnit":0,"savePath":"{}"}})", file_no, target.string()));

  ASSERT_TRUE(downloaded.ok) << downloaded.json;
  std::ifstream file(target, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const core::Bytes saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved, data);
  std::filesystem::remove(target);
}

TEST_F(CommandsOverUsb, SongUploadedByTheBatchCommandArrivesByteExact) {
  bus_.add_player(player_);
  start();
  ASSERT_EQ(invoke("open_device"), (Answer{true, kRioStatus}));
  const core::Bytes data = silent_mp3(2);
  const auto source = std::filesystem::path(::testing::TempDir()) / "Uploaded Over USB.mp3";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the command reads it.
  std::ofstream(source, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));

  const Answer uploaded = invoke("upload_song_batch",
                                 fmt::format(R"({{"paths":["{}"],"memUnit":1}})", source.string()));

  ASSERT_TRUE(uploaded.ok) << uploaded.json;
  EXPECT_THAT(uploaded.json, HasSubstr(R"("success":true)"));
  const auto stored = player_.files(1);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].data, data);
  EXPECT_EQ(player_.checksum_errors(), 0u);
  // One progress event per 16384-byte block, the last one reporting the whole file.
  const auto events = shell_.events();
  // The division rounds up, so a partly filled last block counts as well: 20000 bytes would give 2
  // events and exactly 16384 would give 1.
  ASSERT_EQ(events.size(), (data.size() + 16383) / 16384);
  EXPECT_EQ(events.back().payload,
            fmt::format(R"({{"transferred":{0},"total":{0}}})", data.size()));
  std::filesystem::remove(source);
}

// The connection follows the player: an unplugged player is let go without a command
// touching it, and after a replug it connects again and lists both units.
TEST_F(CommandsOverUsb, UnplugEndsTheConnectionAndReplugConnectsAgain) {
  player_.add_file(0, song("inside"), Bytes(3000, 1));
  player_.add_file(1, song("card"), Bytes(3000, 2));
  bus_.add_player(player_);
  start();
  ASSERT_EQ(invoke("open_device"), (Answer{true, kRioStatus}));
  // A request whose reply the host never read, as an unplug in the middle of a listing leaves.
  ASSERT_TRUE(player_.control_in({.request = 0x69, .value = 0, .index = 1, .length = 12}));

  // The player is the only device on the bus, so the first entry is the one to unplug.
  bus_.unplug(*bus_.devices().front());
  Answer connected = invoke("is_connected");
  // The removal is noticed a moment after the unplug, so this asks again for up to about two
  // seconds, 200 times 10 ms. No other command is sent meanwhile, so the connection ends without a
  // failed transfer to reveal the loss.
  for (int i = 0; i < 200 && connected.json != "false"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    connected = invoke("is_connected");
  }
  EXPECT_EQ(connected, (Answer{true, "false"}));
  // The expected text says that the device is not connected; unlike the failed transfer in the
  // next test, it is no transport error.
  EXPECT_EQ(invoke("list_songs", R"({"memUnit":0})"), (Answer{false, R"("设备未连接")"}));

  // The same `SimPlayer` goes back on the bus, so the two songs added at the start must be found
  // again.
  bus_.add_player(player_);
  Answer reopened = invoke("open_device");
  // The new device shows in a running session through its hotplug monitor a moment later.
  for (int i = 0; i < 200 && !reopened.ok; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    reopened = invoke("open_device");
  }
  ASSERT_EQ(reopened, (Answer{true, kRioStatus}));
  // Each unit has a song of its own, so a reply left over from before the unplug and taken for a
  // new one could not pass for both listings.
  const Answer inside = invoke("list_songs", R"({"memUnit":0})");
  const Answer card = invoke("list_songs", R"({"memUnit":1})");
  ASSERT_TRUE(inside.ok) << inside.json;
  ASSERT_TRUE(card.ok) << card.json;
  EXPECT_THAT(inside.json, HasSubstr(R"("title":"inside")"));
  EXPECT_THAT(card.json, HasSubstr(R"("title":"card")"));
}

TEST_F(CommandsOverUsb, TransferThatFindsThePlayerGoneAnswersItsErrorThenEndsTheConnection) {
  bus_.add_player(player_);
  start();
  ASSERT_EQ(invoke("open_device"), (Answer{true, kRioStatus}));
  player_.disconnect();  // the model stops answering, with no removal notice

  // Here the command itself meets the loss. It has to report the transport error, and the
  // connection must be gone by the very next command, which is why `is_connected` is asked once
  // and not in a loop.
  const Answer listed = invoke("list_songs", R"({"memUnit":0})");
  EXPECT_FALSE(listed.ok);
  EXPECT_THAT(listed.json, HasSubstr("USB transport error: "));
  EXPECT_THAT(listed.json, HasSubstr("device disconnected"));
  EXPECT_EQ(invoke("is_connected"), (Answer{true, "false"}));
}

}  // namespace
}  // namespace vexan::testing::usb
