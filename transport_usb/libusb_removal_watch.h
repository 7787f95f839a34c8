#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <libusb.h>

#include "transport_usb/libusb_context.h"

namespace vexan::usb {

// Hears of devices leaving the bus (libusb hotplug, where the platform has it) and raises the
// flag of every open transport on such a device, so an unplug is known while the link is idle.
// Without hotplug support it does nothing: the next transfer then finds the device gone.
//
// It listens on a libusb session of its own that opens no device: its event loop then waits
// only for hotplug notices, and never polls the open devices' files (which an emulated device
// reports as always ready), and it sleeps until a notice comes or the watch closes. It starts
// with the first `start()`, so a program that merely scans the bus has no thread at all.
class LibusbRemovalWatch {
 public:
  LibusbRemovalWatch() = default;
  ~LibusbRemovalWatch();
  LibusbRemovalWatch(const LibusbRemovalWatch&) = delete;
  LibusbRemovalWatch& operator=(const LibusbRemovalWatch&) = delete;

  // Opens the watch's session, registers for removals and starts the event thread, once; call
  // before opening a device so that no removal after the open is missed.
  void start();
  bool active() const;
  // Raises `gone` once `device` (of any session) leaves; forgets it when the flag's owner goes.
  void watch(libusb_device* device, std::weak_ptr<std::atomic<bool>> gone);
  // Runs on the watch's thread after a removal raised the flag of a transport still alive; an
  // empty function stops the calls, once a call under way has ended.
  void set_listener(std::function<void()> listener);

 private:
  // Devices are told apart by their place on the bus, since the notices name the watch's own
  // session's device objects.
  struct Watched {
    std::uint8_t bus_number;
    std::uint8_t address;
    std::weak_ptr<std::atomic<bool>> gone;
  };

  static int LIBUSB_CALL on_hotplug(libusb_context* context, libusb_device* device,
                                    libusb_hotplug_event event, void* self);
  void device_left(libusb_device* device);
  void run_events();

  std::shared_ptr<LibusbContext> context_;
  bool started_ = false;
  bool registered_ = false;
  libusb_hotplug_callback_handle handle_{};
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<Watched> watched_;
  // Its own lock, so that the listener may open or watch devices itself.
  std::mutex listener_mutex_;
  std::function<void()> listener_;
  std::thread events_;
};

}  // namespace vexan::usb
