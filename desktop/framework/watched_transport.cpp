/*
 * Forwards each transport call to the inner transport and passes its result through watch, which
 * sets a flag when the error says the device is gone, then returns the result unchanged.
 */
#include "desktop/framework/watched_transport.h"

namespace vexan::desktop {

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

// A successful read that brought no bytes is no error, so it does not mark the device gone.
core::Result<std::optional<core::Bytes>> WatchedTransport::bulk_in_briefly(std::size_t length) {
  return watch(inner_->bulk_in_briefly(length));
}

// The flag is never cleared, not even by a successful reset, so one such error settles the answer
// for this object.
bool WatchedTransport::device_gone() const {
  return gone_ || inner_->device_gone();
}

}  // namespace vexan::desktop
