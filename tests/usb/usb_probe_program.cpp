// vexan_usb_probe: what the real USB code sees. Lists the attached USB devices, opens the first
// Rio S-Series player through the libusb transport, runs the open handshake and lists the files
// of both memory units. Prints one JSON object; exits 0 when the player answered, 1 otherwise.
// Run it under vexan_sim_usb to check the emulated player, or on a machine with a real one.
//
//   vexan_usb_probe --follow 1,0,1   watches the device list of one libusb session instead:
//                                    exits 0 once the number of listed devices has gone
//                                    through these counts in order, 1 after 10 seconds.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/core_error.h"
#include "core/device/device.h"
#include "transport_usb/libusb_bus.h"

namespace {

using vexan::core::core_error_to_string;

int fail(nlohmann::ordered_json& out, const vexan::core::CoreError& error) {
  out["error"] = core_error_to_string(error);
  std::puts(out.dump(2).c_str());
  return 1;
}

// Polls the list until its size has taken each of `counts` in order.
int follow(vexan::core::UsbBus& bus, const std::vector<std::size_t>& counts) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::size_t next = 0;
  while (next < counts.size() && std::chrono::steady_clock::now() < deadline) {
    const auto devices = bus.list_devices();
    if (devices && devices->size() == counts[next]) {
      std::printf("listed %zu\n", devices->size());
      std::fflush(stdout);
      ++next;
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return next == counts.size() ? 0 : 1;
}

std::vector<std::size_t> parse_counts(std::string_view text) {
  std::vector<std::size_t> counts;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    counts.push_back(std::stoul(std::string(text.substr(start, comma - start))));
    start = comma + 1;
  }
  return counts;
}

}  // namespace

int main(int argc, char** argv) {
  nlohmann::ordered_json out;
  const auto bus = vexan::usb::make_libusb_bus();
  if (argc == 3 && std::string_view(argv[1]) == "--follow") {
    try {
      return follow(*bus, parse_counts(argv[2]));
    } catch (const std::exception&) {
      std::fprintf(stderr, "vexan_usb_probe: --follow wants counts such as 1,0,1\n");
      return 2;
    }
  }
  const auto devices = bus->list_devices();
  if (!devices) return fail(out, devices.error());
  out["devices"] = nlohmann::ordered_json::array();
  const vexan::core::UsbDeviceDescription* player = nullptr;
  for (const auto& d : *devices) {
    out["devices"].push_back({{"vid", d.vendor_id},
                              {"pid", d.product_id},
                              {"product", d.product},
                              {"manufacturer", d.manufacturer},
                              {"bus", d.bus_number},
                              {"address", d.address}});
    if (player == nullptr && vexan::core::is_rio_device(d.vendor_id, d.product_id)) player = &d;
  }
  if (player == nullptr) {
    return fail(out, vexan::core::CoreError::device("no Rio S-Series device found"));
  }
  auto transport = bus->open(*player);
  if (!transport) return fail(out, transport.error());
  if (const auto handshake = vexan::core::open_handshake(**transport); !handshake) {
    return fail(out, handshake.error());
  }
  out["units"] = nlohmann::ordered_json::array();
  for (std::uint8_t unit = 0; unit < 2; ++unit) {
    nlohmann::ordered_json entry = {{"mem_unit", unit}};
    const auto mem = vexan::core::get_mem_info(**transport, unit);
    if (!mem) {
      entry["error"] = core_error_to_string(mem.error());
    } else if (!mem->present()) {
      entry["present"] = false;
    } else {
      entry["present"] = true;
      entry["total"] = mem->total;
      entry["free"] = mem->free;
      const auto files = vexan::core::list_files(**transport, unit);
      if (!files) {
        entry["error"] = core_error_to_string(files.error());
      } else {
        entry["titles"] = nlohmann::ordered_json::array();
        for (const auto& file : *files) entry["titles"].push_back(file.title);
      }
    }
    out["units"].push_back(std::move(entry));
  }
  std::puts(out.dump(2).c_str());
  return 0;
}
