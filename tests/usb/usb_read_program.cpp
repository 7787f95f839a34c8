// vexan_usb_read: the floor of one song's preview, read as the program reads it.
//
//   vexan_usb_read [--reads N]
//
// Run under vexan_sim_usb (or with a real player attached): opens the first Rio S-Series player
// through the libusb transport, runs the open handshake, walks internal memory, then times N
// reads (default 1) of the unit's last file with its record known from that walk (the read
// exchange alone). Prints "walk_ms <ms>", "read_ms <ms>" (the median read) and "read_bytes <n>"
// on lines of their own; exits 1 with a line on stderr on any failure.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/device/device.h"
#include "core/device/held_player.h"
#include "core/device/unit_walk_cache.h"
#include "tests/usb/program_support.h"
#include "transport_usb/libusb_bus.h"

namespace {

namespace program = vexan::testing::usb;
using Clock = program::ProgramClock;
constexpr std::string_view kName = "vexan_usb_read";

}  // namespace

int main(int argc, char** argv) {
  std::size_t reads = 1;
  if (argc == 3 && std::string_view(argv[1]) == "--reads") {
    reads = std::max<std::size_t>(1, std::strtoul(argv[2], nullptr, 10));
  } else if (argc != 1) {
    return program::fail(kName, "usage: vexan_usb_read [--reads N]");
  }
  const auto bus = vexan::usb::make_libusb_bus();
  const auto devices = bus->list_devices();
  if (!devices) return program::fail(kName, devices.error().display());
  const vexan::core::UsbDeviceDescription* player = nullptr;
  for (const auto& device : *devices) {
    if (vexan::core::is_rio_device(device.vendor_id, device.product_id)) {
      player = &device;
      break;
    }
  }
  if (player == nullptr) return program::fail(kName, "no Rio S-Series device found");
  auto transport = bus->open(*player);
  if (!transport) return program::fail(kName, transport.error().display());
  if (const auto handshake = vexan::core::open_handshake(**transport); !handshake) {
    return program::fail(kName, handshake.error().display());
  }

  vexan::core::UnitWalkCache walks(vexan::core::steady_clock());
  const vexan::core::HeldPlayer held(**transport, &walks);
  auto started = Clock::now();
  const auto files = held.files(0);
  if (!files) return program::fail(kName, files.error().display());
  const double walk_ms = program::ms_since(started);
  if ((*files)->empty()) return program::fail(kName, "internal memory holds no file");
  std::vector<double> read_ms;
  std::size_t read_bytes = 0;
  while (read_ms.size() < reads) {
    started = Clock::now();
    const auto read = vexan::core::download_file(held, 0, (*files)->back().file_no);
    if (!read) return program::fail(kName, read.error().display());
    read_ms.push_back(program::ms_since(started));
    read_bytes = read->data.size();
  }
  std::ranges::sort(read_ms);
  std::printf("walk_ms %.1f\nread_ms %.1f\nread_bytes %zu\n", walk_ms, read_ms[reads / 2],
              read_bytes);
  return 0;
}
