#include "desktop/framework/watched_transport.h"

#include <string_view>

namespace vexan::desktop {

bool is_device_gone_error(const core::CoreError& error) {
  if (error.kind() != core::CoreError::Kind::Usb) return false;
  const std::string& text = error.text();
  // The transfer texts end with the kind of failure; libusb's own text for a vanished device
  // is "No such device (it may have been disconnected)".
  return text.ends_with("device disconnected") ||
         text.find("it may have been disconnected") != std::string::npos;
}

core::Status WatchedTransport::control_out(core::ControlSetup setup, core::ByteView data) {
  return watch(inner_->control_out(setup, data));
}

core::Result<core::Bytes> WatchedTransport::control_in(core::ControlSetup setup) {
  return watch(inner_->control_in(setup));
}

core::Status WatchedTransport::bulk_out(std::uint8_t endpoint, core::ByteView data) {
  return watch(inner_->bulk_out(endpoint, data));
}

core::Result<core::Bytes> WatchedTransport::bulk_in(std::uint8_t endpoint, std::size_t length) {
  return watch(inner_->bulk_in(endpoint, length));
}

core::Status WatchedTransport::reset() {
  return watch(inner_->reset());
}

bool WatchedTransport::device_gone() const {
  return gone_ || inner_->device_gone();
}

}  // namespace vexan::desktop
