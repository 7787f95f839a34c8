/*
 * Lends the command layer's device lock to the WebDAV server: a lease is wrapped in a heap object
 * that owns it, so the hold lasts as long as that object.
 */
#include "desktop/commands/webdav_device_access.h"

namespace vexan::desktop {
namespace {

class SlotLease final : public webdav::DeviceLease {
 public:
  explicit SlotLease(core::DeviceLease lease) : lease_(std::move(lease)) {}
  core::Transport* transport() const override { return lease_.transport(); }

 private:
  core::DeviceLease lease_;
};

}  // namespace

std::unique_ptr<webdav::DeviceLease> WebDavDeviceAccess::lock() {
  return std::make_unique<SlotLease>(state_.lock());
}

std::unique_ptr<webdav::DeviceLease> WebDavDeviceAccess::try_lock() {
  auto lease = state_.try_lock();
  // Null tells the caller that no lease was available.
  if (!lease) return nullptr;
  return std::make_unique<SlotLease>(std::move(*lease));
}

}  // namespace vexan::desktop
