/*
 * Carries out the transport's device operations on one open libusb handle. LibusbDeviceOpener
 * turns a referenced device into a LibusbDeviceHandle, which then serves claiming, alternate
 * settings, endpoint lookup and transfers. Setup calls report through layer_error as core errors,
 * while transfers report a TransferOutcome whose failures come from transfer_error_from_libusb.
 * Both objects share the session, which therefore outlasts the handle.
 */
#include "transport_usb/libusb_device_handle.h"

#include <climits>
#include <utility>

#include "core/core_error.h"

namespace vexan::usb {
namespace {

using core::CoreError;

// GET_INTERFACE, a standard request to the interface, answers its current alternate setting.
constexpr std::uint8_t kStandardInterfaceIn = 0x81;
constexpr std::uint8_t kGetInterface = 0x0A;
constexpr unsigned kGetInterfaceTimeoutMs = 1000;

// Keeps a vanished device and a refused access apart from other failures, so callers can tell them
// from the error itself.
CoreError layer_error(int code) {
  if (code == LIBUSB_ERROR_NO_DEVICE) return CoreError::usb_device_gone(libusb_text(code));
  if (code == LIBUSB_ERROR_ACCESS) return CoreError::usb_access_denied(libusb_text(code));
  return CoreError::usb(libusb_text(code));
}

struct ConfigDescriptorFree {
  void operator()(libusb_config_descriptor* config) const { libusb_free_config_descriptor(config); }
};

}  // namespace

// Groups the codes by what they mean for a transfer and keeps the raw code beside the group, so an
// unlisted one such as -11 can still be shown.
TransferError transfer_error_from_libusb(int code) {
  switch (code) {
    // Reached by control transfers that run out of time; bulk() deals with its own timeouts before
    // it maps anything.
    case LIBUSB_ERROR_TIMEOUT:
    case LIBUSB_ERROR_INTERRUPTED:
      return {TransferFailure::Cancelled, code};
    case LIBUSB_ERROR_PIPE:
      return {TransferFailure::Stall, code};
    case LIBUSB_ERROR_NO_DEVICE:
      return {TransferFailure::Disconnected, code};
    case LIBUSB_ERROR_IO:
    case LIBUSB_ERROR_OVERFLOW:
      return {TransferFailure::Fault, code};
    case LIBUSB_ERROR_INVALID_PARAM:
      return {TransferFailure::InvalidArgument, code};
    default:
      return {TransferFailure::Other, code};
  }
}

LibusbDeviceHandle::LibusbDeviceHandle(std::shared_ptr<LibusbContext> context,
                                       libusb_device_handle* handle)
    : context_(std::move(context)), handle_(handle) {}

LibusbDeviceHandle::~LibusbDeviceHandle() {
  // Runs before the members are destroyed, so the handle is closed while context_ still keeps its
  // session open.
  libusb_close(handle_);
}

core::Status LibusbDeviceHandle::claim_interface(std::uint8_t interface) {
  const int status = libusb_claim_interface(handle_, interface);
  if (status != LIBUSB_SUCCESS) return layer_error(status);
  return {};
}

void LibusbDeviceHandle::release_interface(std::uint8_t interface) {
  // A device that is gone has nothing left to release; the result does not matter.
  static_cast<void>(libusb_release_interface(handle_, interface));
}

core::Result<std::uint8_t> LibusbDeviceHandle::current_alt_setting(std::uint8_t interface) {
  std::uint8_t setting = 0;
  const int status = libusb_control_transfer(handle_, kStandardInterfaceIn, kGetInterface, 0,
                                             interface, &setting, 1, kGetInterfaceTimeoutMs);
  // Only a vanished device counts as an error here; other failures fall through to setting 0.
  if (status == LIBUSB_ERROR_NO_DEVICE) return layer_error(status);
  // Devices with one setting may refuse the request; their setting is 0.
  if (status != 1) return std::uint8_t{0};
  return setting;
}

core::Result<std::vector<EndpointInfo>> LibusbDeviceHandle::endpoints(std::uint8_t interface,
                                                                      std::uint8_t alt_setting) {
  libusb_config_descriptor* raw = nullptr;
  // Reads the configuration in use now, so a device without an active one gives an error rather
  // than an empty list.
  const int status = libusb_get_active_config_descriptor(libusb_get_device(handle_), &raw);
  if (status != LIBUSB_SUCCESS) return layer_error(status);
  // Frees the descriptor on return. The endpoint values are copied out below, as the pointers into
  // it die with it.
  const std::unique_ptr<libusb_config_descriptor, ConfigDescriptorFree> config(raw);

  std::vector<EndpointInfo> found;
  for (int i = 0; i < config->bNumInterfaces; ++i) {
    const libusb_interface& candidate = config->interface[i];
    for (int a = 0; a < candidate.num_altsetting; ++a) {
      const libusb_interface_descriptor& setting = candidate.altsetting[a];
      // Matches by the numbers in the descriptor, not by array position, since a device may number
      // its interfaces 0 and 2. With no match the result is an empty list, not an error.
      if (setting.bInterfaceNumber != interface || setting.bAlternateSetting != alt_setting) {
        continue;
      }
      for (int e = 0; e < setting.bNumEndpoints; ++e) {
        const libusb_endpoint_descriptor& endpoint = setting.endpoint[e];
        found.push_back(
            {endpoint.bEndpointAddress, endpoint.bmAttributes, endpoint.wMaxPacketSize});
      }
    }
  }
  return found;
}

core::Status LibusbDeviceHandle::set_alt_setting(std::uint8_t interface, std::uint8_t alt_setting) {
  const int status = libusb_set_interface_alt_setting(handle_, interface, alt_setting);
  if (status != LIBUSB_SUCCESS) return layer_error(status);
  return {};
}

TransferOutcome LibusbDeviceHandle::control_transfer(std::uint8_t request_type,
                                                     core::ControlSetup setup,
                                                     std::span<std::uint8_t> buffer,
                                                     std::chrono::milliseconds timeout) {
  // The length field of a control request has 16 bits. Without this test, a buffer of 65,536 bytes
  // would be cut to 0 by the cast below and transfer nothing.
  if (buffer.size() > UINT16_MAX) {
    return TransferOutcome::failed({TransferFailure::InvalidArgument, LIBUSB_ERROR_INVALID_PARAM});
  }
  const int status = libusb_control_transfer(
      handle_, request_type, setup.request, setup.value, setup.index, buffer.data(),
      static_cast<std::uint16_t>(buffer.size()), static_cast<unsigned>(timeout.count()));
  if (status < 0) return TransferOutcome::failed(transfer_error_from_libusb(status));
  // A non-negative status is the number of data bytes moved, which may be less than the buffer
  // holds.
  return TransferOutcome::done(static_cast<std::size_t>(status));
}

TransferOutcome LibusbDeviceHandle::bulk_transfer(std::uint8_t endpoint,
                                                  std::span<std::uint8_t> buffer) {
  return bulk(endpoint, buffer, 0);
}

TransferOutcome LibusbDeviceHandle::bulk_transfer_within(std::uint8_t endpoint,
                                                         std::span<std::uint8_t> buffer,
                                                         std::chrono::milliseconds timeout) {
  // A timeout of 0 ms means no limit to libusb, so a caller that wants a bounded wait must pass at
  // least 1 ms.
  return bulk(endpoint, buffer, static_cast<unsigned>(timeout.count()));
}

TransferOutcome LibusbDeviceHandle::bulk(std::uint8_t endpoint, std::span<std::uint8_t> buffer,
                                         unsigned timeout_ms) {
  // libusb takes the length as an int, so a larger size would turn negative or wrong in the cast.
  if (buffer.size() > INT_MAX) {
    return TransferOutcome::failed({TransferFailure::InvalidArgument, LIBUSB_ERROR_INVALID_PARAM});
  }
  int transferred = 0;
  const int status = libusb_bulk_transfer(
      handle_, endpoint, buffer.data(), static_cast<int>(buffer.size()), &transferred, timeout_ms);
  // What came before the time ran out still counts as read. Without a limit (0) libusb never
  // answers a timeout.
  if (status == LIBUSB_ERROR_TIMEOUT && transferred == 0) return TransferOutcome::timed_out();
  // With 512 bytes asked for, a timeout after 100 gives done(100), and a timeout after none gives
  // timed_out(). Other errors give failed() even if some bytes had arrived, and those are not
  // counted.
  if (status != LIBUSB_SUCCESS && status != LIBUSB_ERROR_TIMEOUT) {
    return TransferOutcome::failed(transfer_error_from_libusb(status));
  }
  return TransferOutcome::done(static_cast<std::size_t>(transferred));
}

LibusbDeviceOpener::LibusbDeviceOpener(std::shared_ptr<LibusbContext> context,
                                       LibusbDeviceRef device)
    : context_(std::move(context)), device_(std::move(device)) {}

core::Result<std::unique_ptr<UsbDeviceHandle>> LibusbDeviceOpener::open() {
  // Lets callers pass on a failed lookup unchecked and get the usual disconnected error from here.
  if (!device_) return layer_error(LIBUSB_ERROR_NO_DEVICE);
  libusb_device_handle* handle = nullptr;
  const int status = libusb_open(device_.get(), &handle);
  if (status != LIBUSB_SUCCESS) return layer_error(status);
  // The new object takes over closing the handle and gets its own share of the session, so it may
  // outlive this opener.
  return std::unique_ptr<UsbDeviceHandle>(std::make_unique<LibusbDeviceHandle>(context_, handle));
}

}  // namespace vexan::usb
