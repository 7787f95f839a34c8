#include "desktop/commands/webdav_device_access.h"

namespace vexan::desktop {
namespace {

class SlotLease final : public webdav::DeviceLease {
 public:
  explicit SlotLease(DeviceSlot::Guard guard) : guard_(std::move(guard)) {}
  core::Transport* transport() const override { return guard_.transport(); }

 private:
  DeviceSlot::Guard guard_;
};

}  // namespace

std::unique_ptr<webdav::DeviceLease> WebDavDeviceAccess::lock() {
  return std::make_unique<SlotLease>(slot_->lock());
}

std::unique_ptr<webdav::DeviceLease> WebDavDeviceAccess::try_lock() {
  auto guard = slot_->try_lock();
  if (!guard) return nullptr;
  return std::make_unique<SlotLease>(std::move(*guard));
}

}  // namespace vexan::desktop
