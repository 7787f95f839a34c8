#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/device/device_lock.h"
#include "core/device/held_player.h"
#include "webdav/dav_response.h"
#include "webdav/failure_status.h"

namespace vexan::webdav {

// The device steps of the handlers, answered as HTTP: `work` runs in the device lock's read
// step (`read_player`) or change step (`change_player`, which raises the generations of the
// given units, and of those the work names, however it ends), and "设备未连接" answers (503)
// when no player is open. Holding the command layer's lock, WebDAV requests and commands never
// talk to the player at the same time, and they share the units' walks.
template <class Work>
DavResponse read_player(core::DeviceLock& device, Work&& work) {
  auto answered = device.with_transport(
      [&](const core::HeldPlayer& player) -> core::Result<DavResponse> { return work(player); });
  return answered ? std::move(answered).value()
                  : failure_answer(answered.error(), FailedStep::Read);
}

template <class Work>
DavResponse change_player(core::DeviceLock& device, std::initializer_list<std::uint8_t> mem_units,
                          Work&& work) {
  auto answered = device.with_change(
      mem_units,
      [&](const core::HeldPlayer& player) -> core::Result<DavResponse> { return work(player); });
  return answered ? std::move(answered).value()
                  : failure_answer(answered.error(), FailedStep::Read);
}

}  // namespace vexan::webdav
