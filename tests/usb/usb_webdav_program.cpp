// vexan_usb_webdav: the WebDAV share over the emulated USB bus, for the share's benchmark.
//
//   vexan_usb_webdav [--songs N] [--song-bytes N]
//
// Seeds internal memory with N songs ("song0000.mp3", ...) of the given size, opens the player
// through the real libusb transport, times one slot walk of the unit and one read of the first
// song with its record known from that walk, the read exchange alone (the floors the share's
// requests are held against), then serves the share on a free loopback port. Prints
// "url <URL>", "walk_ms <ms>" and "download_ms <ms>" on lines of their own, then serves until
// SIGTERM or SIGINT.

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "core/device/download.h"
#include "core/device/held_player.h"
#include "core/device/unit_walk_cache.h"
#include "testing/memory_device_lock.h"
#include "testing/sim_player.h"
#include "testing/usb/emulated_usb_bus.h"
#include "tests/usb/program_support.h"
#include "transport_usb/libusb_bus.h"
#include "webdav/webdav_server.h"

namespace {

namespace program = vexan::testing::usb;
using Clock = program::ProgramClock;
constexpr std::string_view kName = "vexan_usb_webdav";

}  // namespace

int main(int argc, char** argv) {
  if (const vexan::core::Status preloaded = vexan::testing::usb::reexec_under_umockdev(argv);
      !preloaded) {
    return program::fail(kName, preloaded.error().display());
  }
  int songs = 1000;
  std::size_t song_bytes = 20'000;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view arg = argv[i];
    if (arg == "--songs") songs = std::atoi(argv[i + 1]);
    if (arg == "--song-bytes") song_bytes = std::strtoul(argv[i + 1], nullptr, 10);
  }

  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  vexan::testing::SimPlayer player;
  player.set_wire_logging(false);
  std::uint32_t first_song = 0;
  for (int i = 0; i < songs; ++i) {
    vexan::core::Bytes data(song_bytes);
    for (std::size_t b = 0; b < data.size(); ++b) data[b] = static_cast<std::uint8_t>(b * 7 + i);
    const std::uint32_t file_no =
        player.add_file(0, {.name = fmt::format("D:\\song{:04}.mp3", i)}, std::move(data));
    if (i == 0) first_song = file_no;
  }
  vexan::testing::usb::EmulatedUsbBus bus;
  const auto& device = bus.add_player(player);
  const auto usb = vexan::usb::make_libusb_bus();
  vexan::core::UsbDeviceDescription description;
  description.vendor_id = 0x045A;
  description.product_id = 0x5005;
  description.bus_number = device.bus_number;
  description.address = device.address;
  auto opened = usb->open(description);
  if (!opened) return program::fail(kName, opened.error().display());
  std::unique_ptr<vexan::core::Transport> transport = std::move(opened).value();

  // Timed apart from the share, whose lock keeps walks of its own.
  vexan::core::UnitWalkCache walks(vexan::core::steady_clock());
  const vexan::core::HeldPlayer held(*transport, &walks);
  auto started = Clock::now();
  const auto walked = held.files(0);
  if (!walked) return program::fail(kName, walked.error().display());
  const double walk_ms = program::ms_since(started);
  started = Clock::now();
  const auto downloaded = vexan::core::download_file(held, 0, first_song);
  if (!downloaded) return program::fail(kName, downloaded.error().display());
  const double download_ms = program::ms_since(started);

  auto lock = std::make_shared<vexan::testing::MemoryDeviceLock>(std::move(transport));
  lock->keep_walks(vexan::core::steady_clock());
  vexan::webdav::WebDavServer server{{.address = "127.0.0.1:0"}};
  const auto url = server.start(lock);
  if (!url) return program::fail(kName, url.error().display());
  std::printf("url %s\nwalk_ms %.1f\ndownload_ms %.1f\n", url->c_str(), walk_ms, download_ms);
  std::fflush(stdout);
  int received = 0;
  sigwait(&stop_signals, &received);
  server.stop();
  lock->replace(nullptr);
  return 0;
}
