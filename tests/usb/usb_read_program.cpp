// vexan_usb_read: the floor of one song's preview, read as the program reads it. Run under
// vexan_sim_usb (or with a real player attached): opens the first Rio S-Series player through the
// libusb transport, runs the open handshake, walks internal memory, then times one read of the
// unit's last file with its record known from that walk (the read exchange alone). Prints
// "walk_ms <ms>", "read_ms <ms>" and "read_bytes <n>" on lines of their own; exits 1 with a line
// on stderr on any failure.

#include <chrono>
#include <cstdio>
#include <string_view>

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

int main() {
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
  started = Clock::now();
  const auto read = vexan::core::download_file(held, 0, (*files)->back().file_no);
  if (!read) return program::fail(kName, read.error().display());
  const double read_ms = program::ms_since(started);
  std::printf("walk_ms %.1f\nread_ms %.1f\nread_bytes %zu\n", walk_ms, read_ms, read->data.size());
  return 0;
}
