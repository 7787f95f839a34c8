#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/core_error.h"
#include "core/device/device.h"
#include "testing/fake_time.h"
#include "testing/sim_player.h"
#include "testing/usb/emulated_usb_bus.h"
#include "testing/wire_summary.h"
#include "transport_usb/libusb_bus.h"

namespace vexan::testing::usb {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string text_of(const core::CoreError& error) {
  return core::core_error_to_string(error);
}

vexan::core::UsbDeviceDescription description_of(const EmulatedDevice& device,
                                                 const EmulatedDeviceProfile& profile = {}) {
  vexan::core::UsbDeviceDescription d;
  d.vendor_id = profile.vendor_id;
  d.product_id = profile.product_id;
  d.bus_number = device.bus_number;
  d.address = device.address;
  return d;
}

core::Bytes song_bytes(std::size_t size) {
  core::Bytes data(size);
  for (std::size_t i = 0; i < size; ++i)
    data[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF);
  return data;
}

// A player on the emulated bus, opened through the real libusb transport.
class PlayerOverUsb : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = &bus_.add_player(player_);
    usb_ = vexan::usb::make_libusb_bus(sleeper_);
    auto opened = usb_->open(description_of(*device_));
    ASSERT_TRUE(opened) << text_of(opened.error());
    transport_ = std::move(opened).value();
    player_.clear_wire_log();
  }
  void TearDown() override {
    transport_.reset();
    usb_.reset();
  }

  SimPlayer player_;
  EmulatedUsbBus bus_;
  EmulatedDevice* device_ = nullptr;
  CountingSleeper sleeper_;
  std::unique_ptr<vexan::core::UsbBus> usb_;
  std::unique_ptr<core::Transport> transport_;
};

TEST_F(PlayerOverUsb, HandshakeRunsWithTheExactWireSequence) {
  const FixedClock clock = FixedClock::at_unix_seconds(1'700'000'000);

  ASSERT_TRUE(core::open_handshake(*transport_, clock));

  // The brief read finds nothing queued (the model notes the read it could not answer), then
  // the abort.
  std::vector<std::string> expected = {"bulk_in 16384 failed", "bulk_out CRIOABRT",
                                       "control_in 0x60 0 0",  "control_in 0x7b 25939 61696",
                                       "control_in 0x61 0 0",  "control_in 0x61 0 0",
                                       "control_in 0x65 0 0"};
  for (int pass = 0; pass < 3; ++pass) {
    expected.insert(expected.end(),
                    {"control_in 0x60 0 0", "control_in 0x63 " + std::to_string(pass) + " 0",
                     "bulk_in 64", "bulk_in 64"});
  }
  expected.push_back("control_in 0x60 0 0");
  EXPECT_EQ(wire_summary(player_.wire_log()), expected);
  EXPECT_EQ(player_.host_time(), 1'700'000'000u);
  EXPECT_EQ(player_.pending_replies(), 0u);
}

TEST_F(PlayerOverUsb, ShortControlReplyComesBackAsItCame) {
  player_.inject_status(0x68, {0x01, 0x02, 0x03, 0x04});

  const auto reply =
      transport_->control_in({.request = 0x68, .value = 0, .index = 0, .length = 12});

  ASSERT_TRUE(reply) << text_of(reply.error());
  EXPECT_EQ(*reply, (core::Bytes{0x01, 0x02, 0x03, 0x04}));
}

TEST_F(PlayerOverUsb, SongUploadsAndDownloadsByteExact) {
  const core::Bytes data = song_bytes(40'000);  // two full blocks and a short one
  core::RioFile record;
  record.name = "song.mp3";
  record.title = "Song";
  record.size = static_cast<std::uint32_t>(data.size());
  record.type = core::kFileTypeMpg3;
  record.mod_date = 1'700'000'000;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> progress;

  ASSERT_TRUE(core::upload_file(
      *transport_, 0, data, record, std::nullopt,
      [&](std::uint32_t done, std::uint32_t total) { progress.emplace_back(done, total); },
      sleeper_));
  const auto file_no = core::find_uploaded_file_no(*transport_, 0, record, sleeper_);
  ASSERT_TRUE(file_no) << text_of(file_no.error());
  const auto downloaded = core::download_file(*transport_, 0, *file_no, {}, sleeper_);

  ASSERT_TRUE(downloaded) << text_of(downloaded.error());
  EXPECT_EQ(downloaded->data, data);
  EXPECT_EQ(downloaded->record.title, "Song");
  EXPECT_THAT(progress, ElementsAre(std::pair(16384u, 40000u), std::pair(32768u, 40000u),
                                    std::pair(40000u, 40000u)));
  EXPECT_EQ(player_.checksum_errors(), 0u);
  EXPECT_EQ(player_.aborts(), 0u);
}

TEST_F(PlayerOverUsb, MissingSdCardShows) {
  player_.remove_sd_card();

  const auto internal = core::get_mem_info(*transport_, 0, sleeper_);
  const auto sd_card = core::get_mem_info(*transport_, 1, sleeper_);

  ASSERT_TRUE(internal) << text_of(internal.error());
  EXPECT_TRUE(internal->present());
  ASSERT_TRUE(sd_card) << text_of(sd_card.error());
  EXPECT_FALSE(sd_card->present());
  EXPECT_EQ(sd_card->total, 0u);
}

TEST_F(PlayerOverUsb, StallOfTheModelReadsAsAStalledEndpoint) {
  player_.fail_call(1, core::CoreError::usb("bulk_out: endpoint stalled"));
  const core::Bytes packet(64);

  const auto status = transport_->bulk_out(0x02, packet);

  ASSERT_FALSE(status);
  EXPECT_EQ(text_of(status.error()), "USB transport error: bulk_out: endpoint stalled");
}

TEST_F(PlayerOverUsb, DeviceThatVanishesMidTransferReportsDisconnected) {
  // Nothing is queued, so the read waits on the bus as it would on a real player.
  auto read = std::async(std::launch::async, [&] { return transport_->bulk_in(0x81, 64); });
  while (player_.wire_log().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(read.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);

  bus_.unplug(*device_);

  ASSERT_EQ(read.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  const auto result = read.get();
  ASSERT_FALSE(result);
  EXPECT_EQ(text_of(result.error()), "USB transport error: bulk_in: device disconnected");
  EXPECT_TRUE(result.error().device_gone());
  EXPECT_TRUE(transport_->device_gone());
  // The transport stays as it is, and every later call fails the same way.
  const auto again = transport_->control_in({.request = 0x60, .length = 12});
  ASSERT_FALSE(again);
  EXPECT_EQ(text_of(again.error()),
            "USB transport error: control_in(req=0x60): device disconnected");
  EXPECT_TRUE(again.error().device_gone());
}

TEST_F(PlayerOverUsb, IdleUnplugIsHeardWithoutATransfer) {
  EXPECT_FALSE(transport_->device_gone());
  bus_.unplug(*device_);
  // The removal notice comes through libusb's hotplug monitor a moment later.
  for (int i = 0; i < 200 && !transport_->device_gone(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(transport_->device_gone());
  EXPECT_TRUE(player_.wire_log().empty());
}

TEST_F(PlayerOverUsb, TheBusTellsOfARemovalOnceTheTransportHasNotedIt) {
  std::promise<bool> heard;
  auto first = heard.get_future();
  std::atomic<int> calls = 0;
  usb_->on_device_left([&] {
    if (calls++ == 0) heard.set_value(transport_->device_gone());
  });
  bus_.unplug(*device_);
  ASSERT_EQ(first.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_TRUE(first.get());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(calls, 1);
  usb_->on_device_left({});
}

TEST_F(PlayerOverUsb, ARemovalOfADeviceWhoseTransportIsGoneTellsNobody) {
  std::atomic<int> calls = 0;
  usb_->on_device_left([&] { ++calls; });
  transport_.reset();
  bus_.unplug(*device_);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(calls, 0);
  usb_->on_device_left({});
}

// The removal watch waits for hotplug notices only: an emulated device file always reads as
// ready, so a loop that also polled the open devices would reap thousands of times a second.
TEST_F(PlayerOverUsb, AnIdleLinkIsNotPolled) {
  const std::uint64_t before = device_->usbfs->reap_requests();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(device_->usbfs->reap_requests(), before);
}

TEST_F(PlayerOverUsb, UnplugCutsThePowerOfThePlayer) {
  // A slot read whose record is never collected leaves a reply queued in the player.
  ASSERT_TRUE(transport_->control_in({.request = 0x69, .value = 0, .index = 1, .length = 12}));
  ASSERT_GT(player_.pending_replies(), 0u);
  bus_.unplug(*device_);
  EXPECT_EQ(player_.pending_replies(), 0u);
}

TEST_F(PlayerOverUsb, SecondClaimIsRefusedWhileTheFirstHandleHoldsThePlayer) {
  const auto second = usb_->open(description_of(*device_));
  ASSERT_FALSE(second);
  EXPECT_EQ(text_of(second.error()),
            "USB transport error: claim interface (attempt 5): Resource busy");
  // The first link still works, and once it is closed the player can be opened again.
  EXPECT_TRUE(transport_->control_in({.request = 0x60, .length = 12}));
  transport_.reset();
  const auto again = usb_->open(description_of(*device_));
  EXPECT_TRUE(again) << text_of(again.error());
}

TEST_F(PlayerOverUsb, ResetSelectsAlternateSettingZero) {
  ASSERT_TRUE(transport_->reset());
  EXPECT_THAT(wire_summary(player_.wire_log()), ElementsAre("reset"));
}

TEST_F(PlayerOverUsb, ControlRequestWithNoAnswerIsCancelledAfterItsTimeout) {
  // The model never answers this request; libusb gives up after the transport's 15 s.
  player_.fail_call(1, core::CoreError::usb("control_in(req=0x60): transfer was cancelled"));
  const auto started = std::chrono::steady_clock::now();

  const auto reply = transport_->control_in({.request = 0x60, .length = 12});

  ASSERT_FALSE(reply);
  EXPECT_EQ(text_of(reply.error()),
            "USB transport error: control_in(req=0x60): transfer was cancelled");
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
  // The cancelled request leaves the link usable.
  EXPECT_TRUE(transport_->control_in({.request = 0x60, .length = 12}));
}

TEST(OpenOverUsb, DeviceHeldByAKernelDriverFailsAtTheClaim) {
  EmulatedUsbBus bus;
  const EmulatedDeviceProfile keyboard{.vendor_id = 0x046D,
                                       .product_id = 0xC31C,
                                       .product = "USB Keyboard",
                                       .manufacturer = "Logitech",
                                       .driver_bound = true};
  const EmulatedDevice& device = bus.add_device(keyboard);
  CountingSleeper sleeper;
  const auto usb = vexan::usb::make_libusb_bus(sleeper);

  const auto opened = usb->open(description_of(device, keyboard));

  ASSERT_FALSE(opened);
  EXPECT_EQ(text_of(opened.error()),
            "USB transport error: claim interface (attempt 5): Resource busy");
  EXPECT_EQ(sleeper.pauses(),
            std::vector<std::chrono::milliseconds>(5, std::chrono::milliseconds(250)));
}

TEST(OpenOverUsb, EndpointChecksSeeTheRealDescriptors) {
  const struct {
    std::vector<EmulatedEndpoint> endpoints;
    const char* text;
  } cases[] = {
      {{{0x02}},
       "USB transport error: get ep_in 0x81: specified endpoint does not exist on this interface"},
      {{{0x81}, {0x02, 0x03}}, "USB transport error: get ep_out 0x02: incorrect endpoint type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SimPlayer player;
    EmulatedUsbBus bus;
    EmulatedDeviceProfile profile;
    profile.endpoints = c.endpoints;
    const EmulatedDevice& device = bus.add_player(player, profile);
    CountingSleeper sleeper;
    const auto usb = vexan::usb::make_libusb_bus(sleeper);

    const auto opened = usb->open(description_of(device, profile));

    ASSERT_FALSE(opened);
    EXPECT_EQ(text_of(opened.error()), c.text);
  }
}

// Calls `use` with the /proc folder of each thread of this process that bears `name`.
template <typename Use>
void each_thread_named(const std::string& name, Use use) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name) use(task.path());
  }
}

// How many threads of this process bear `name`.
int threads_named(const std::string& name) {
  int count = 0;
  each_thread_named(name, [&](const std::filesystem::path&) { ++count; });
  return count;
}

// How often the threads that bear `name` have been switched out so far: each wait that ends,
// by a timeout or an event, counts once.
long switches_of_threads_named(const std::string& name) {
  long count = 0;
  each_thread_named(name, [&](const std::filesystem::path& task) {
    std::ifstream status(task / "status");
    std::string line;
    while (std::getline(status, line)) {
      for (const char* field : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
        if (line.starts_with(field)) count += std::stol(line.substr(std::strlen(field)));
      }
    }
  });
  return count;
}

// A player on the emulated bus that nobody has opened yet.
struct UnopenedPlayer : ::testing::Test {
  SimPlayer player;
  EmulatedUsbBus bus;
  EmulatedDevice& device = bus.add_player(player);
  CountingSleeper sleeper;
  const std::unique_ptr<vexan::core::UsbBus> usb = vexan::usb::make_libusb_bus(sleeper);
};

// Scanning the bus (what the connect screen does every few seconds) keeps no thread awake; the
// removal watch starts with the first open.
TEST_F(UnopenedPlayer, TheRemovalWatchStartsWithTheFirstOpen) {
  ASSERT_TRUE(usb->list_devices());
  ASSERT_TRUE(usb->list_devices());
  EXPECT_EQ(threads_named("usb-removals"), 0);

  auto opened = usb->open(description_of(device));
  ASSERT_TRUE(opened) << text_of(opened.error());
  EXPECT_EQ(threads_named("usb-removals"), 1);
  auto again = usb->open(description_of(device));
  EXPECT_EQ(threads_named("usb-removals"), 1);
}

// While the bus stays as it is, the removal watch sleeps: it is woken by libusb's notices, not
// by a timer (a connected window sits idle for hours), and it still hears a removal at once.
TEST_F(UnopenedPlayer, TheRemovalWatchSleepsUntilTheBusChanges) {
  auto opened = usb->open(description_of(device));
  ASSERT_TRUE(opened) << text_of(opened.error());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the watch is in its wait
  const long before = switches_of_threads_named("usb-removals");

  std::this_thread::sleep_for(std::chrono::seconds(1));

  EXPECT_LE(switches_of_threads_named("usb-removals") - before, 1);
  const auto& transport = *opened;
  bus.unplug(device);
  for (int i = 0; i < 500 && !transport->device_gone(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(transport->device_gone());
}

// Closing the bus ends the watch's wait at once, however long the wait would last.
TEST_F(PlayerOverUsb, ClosingTheBusStopsTheRemovalWatchPromptly) {
  ASSERT_EQ(threads_named("usb-removals"), 1);
  transport_.reset();
  auto closing = std::async(std::launch::async, [&] { usb_.reset(); });
  ASSERT_EQ(closing.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(threads_named("usb-removals"), 0);
}

TEST_F(UnopenedPlayer, DeviceGoneBeforeTheOpenFailsToOpen) {
  auto description = description_of(device);
  description.address = 77;  // no device there

  const auto opened = usb->open(description);

  ASSERT_FALSE(opened);
  EXPECT_THAT(text_of(opened.error()), HasSubstr("USB transport error: open device: "));
}

}  // namespace
}  // namespace vexan::testing::usb
