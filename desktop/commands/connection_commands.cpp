#include "desktop/commands/connection_commands.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/device/handshake.h"
#include "core/log.h"
#include "desktop/framework/result_json.h"

namespace vexan::desktop {
namespace {

using DevicePredicate = std::function<bool(const core::UsbDeviceDescription&)>;

core::Result<std::vector<core::UsbDeviceDescription>> enumerate(core::UsbBus& bus) {
  auto devices = bus.list_devices();
  // The bus answers the USB layer's own text; the step goes in front.
  if (!devices) {
    return core::CoreError::usb(fmt::format("list_devices: {}", devices.error().text()));
  }
  return devices;
}

// A device the user may not open is what a missing udev rule looks like; the failure keeps its
// text and gains one line that says how to get access, and goes to the log.
core::CoreError open_failure(const core::CoreError& error) {
  if (!error.access_denied()) return error;
  core::log::get("vexan_desktop::commands")->warn("opening the player: {}", error.display());
  return error.with_text(fmt::format("{}\n{}", error.text(), kAccessDeniedHint));
}

core::Result<std::unique_ptr<core::Transport>> open_and_greet(
    CommandContext& context, const core::UsbDeviceDescription& device) {
  auto opened = context.usb_bus.open(device);
  if (!opened) return open_failure(opened.error());
  std::unique_ptr<core::Transport> transport = std::move(opened).value();
  // On failure the new transport is dropped here, closing the device again.
  VEXAN_TRY(core::open_handshake(*transport, context.clock));
  return transport;
}

// Opens the player that is held already: its link keeps the interface claimed, so a second
// open would find it busy. The held link is closed first and the lock kept until the new one
// is in place, so that commands queued meanwhile use the new link; a failed open leaves no
// player held and the cache empty, as a close does.
core::Status reopen_held(CommandContext& context, const core::DeviceLease& held,
                         const core::UsbDeviceDescription& device) {
  context.device_state.exchange_transport(held, nullptr).reset();
  auto transport = open_and_greet(context, device);
  if (!transport) {
    context.device_state.walks().clear();
    return transport.error();
  }
  context.device_state.exchange_transport(held, std::move(transport).value(), device);
  return {};
}

// Opens and handshakes the first enumerated device that `wanted` accepts, without the device
// lock, then swaps it in under the lock. A failure leaves the held device as it was, unless it
// was that device (see `reopen_held`). Opens run one at a time: two at once would both claim
// the device, and the later one, finding the player held by the earlier, reopens it as any
// open of the held player does.
core::Result<Json> connect(CommandContext& context, const DevicePredicate& wanted,
                           const std::string& none_found, std::string model) {
  const auto opening = context.device_state.hold_opening();
  VEXAN_TRY_ASSIGN(const auto devices, enumerate(context.usb_bus));
  const auto chosen = std::ranges::find_if(devices, wanted);
  if (chosen == devices.end()) return core::CoreError::device(none_found);

  {
    const core::DeviceLease held = context.device_state.lock();
    if (context.device_state.held_device(held) == *chosen) {
      VEXAN_TRY(reopen_held(context, held, *chosen));
      return to_json(ConnectionStatus{true, std::move(model)});
    }
  }
  VEXAN_TRY_ASSIGN(std::unique_ptr<core::Transport> transport, open_and_greet(context, *chosen));
  {
    const core::DeviceLease held = context.device_state.lock();
    // The old transport closes while the lock is still held.
    context.device_state.exchange_transport(held, std::move(transport), *chosen).reset();
  }
  return to_json(ConnectionStatus{true, std::move(model)});
}

}  // namespace

UsbDeviceInfo usb_device_info_from(const core::UsbDeviceDescription& device) {
  return UsbDeviceInfo{
      .vid = fmt::format("0x{:04x}", device.vendor_id),
      .pid = fmt::format("0x{:04x}", device.product_id),
      .vid_num = device.vendor_id,
      .pid_num = device.product_id,
      .name = device.product,
      .manufacturer = device.manufacturer,
      .is_diamond = device.vendor_id == core::RIO_VENDOR_ID,
  };
}

core::Result<Json> list_usb_devices(CommandContext& context, const CommandArgs& /*args*/) {
  VEXAN_TRY_ASSIGN(const auto devices, enumerate(context.usb_bus));
  Json answer = Json::array();
  for (const auto& device : devices) answer.push_back(to_json(usb_device_info_from(device)));
  return answer;
}

core::Result<Json> open_device(CommandContext& context, const CommandArgs& /*args*/) {
  const std::vector<std::uint16_t> product_ids(std::begin(core::RIO_PRODUCT_IDS),
                                               std::end(core::RIO_PRODUCT_IDS));
  return connect(
      context,
      [](const core::UsbDeviceDescription& d) {
        return core::is_rio_device(d.vendor_id, d.product_id);
      },
      fmt::format("no Rio S-Series device found (vid=0x{:04x}, pids=[{}])", core::RIO_VENDOR_ID,
                  fmt::join(product_ids, ", ")),
      "Rio S-Series");
}

core::Result<Json> open_device_force(CommandContext& context, const CommandArgs& args) {
  VEXAN_TRY_ASSIGN(const std::uint16_t vid, args.u16("vid"));
  VEXAN_TRY_ASSIGN(const std::uint16_t pid, args.u16("pid"));
  return connect(
      context,
      [vid, pid](const core::UsbDeviceDescription& d) {
        return d.vendor_id == vid && d.product_id == pid;
      },
      fmt::format("no USB device found (vid=0x{:04x}, pid=0x{:04x})", vid, pid),
      fmt::format("USB 0x{:04x}:0x{:04x}", vid, pid));
}

core::Result<Json> is_connected(CommandContext& context, const CommandArgs& /*args*/) {
  // Waits behind a running transfer like every device command.
  return Json(context.device_state.lock().connected());
}

core::Result<Json> close_device(CommandContext& context, const CommandArgs& /*args*/) {
  context.device_state.close_device();
  return Json(nullptr);
}

}  // namespace vexan::desktop
