/*
 * Turns libusb's removal notices into raised flags and a listener call. start() opens the session,
 * registers the callback and launches a thread that loops in run_events. There libusb calls
 * on_hotplug, and device_left finds the watched entries by bus and address, raises their flags and
 * calls the listener. mutex_ guards the watched list and the start state, listener_mutex_ the
 * listener alone.
 */
#include "transport_usb/libusb_removal_watch.h"

#include <pthread.h>

#include <algorithm>
#include <utility>

#include "core/log.h"

namespace vexan::usb {
namespace {

// How long one wait for events lasts. The hotplug monitor wakes the wait when it queues a
// notice, and closing the watch interrupts it, so nothing hangs on its length.
constexpr int kEventWaitMs = 60'000;
constexpr char kThreadName[] = "usb-removals";

void warn_no_notices(const std::string& why) {
  core::log::get("vexan_transport_usb")
      ->warn("no removal notices: {}; an unplug shows at the next transfer", why);
}

}  // namespace

void LibusbRemovalWatch::start() {
  const std::lock_guard lock(mutex_);
  if (started_) return;
  // Set before anything can fail, so an attempt that fails is not repeated and its warning appears
  // once.
  started_ = true;
  if (libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) == 0) return;
  auto context = LibusbContext::create();
  if (!context) {
    warn_no_notices(context.error().text());
    return;
  }
  context_ = *std::move(context);
  // Without the enumerate flag, devices already present cause no calls. Notices are delivered by
  // the event loop, which is not running yet, so holding mutex_ here cannot block one.
  const int status = libusb_hotplug_register_callback(
      context_->get(), LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, LIBUSB_HOTPLUG_NO_FLAGS,
      LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY, on_hotplug,
      this, &handle_);
  if (status != LIBUSB_SUCCESS) {
    warn_no_notices(libusb_text(status));
    return;
  }
  registered_ = true;
  events_ = std::thread([this] { run_events(); });
  // Named from here, so the thread carries its name as soon as the watch has started.
  pthread_setname_np(events_.native_handle(), kThreadName);
}

LibusbRemovalWatch::~LibusbRemovalWatch() {
  if (!registered_) return;
  // Must precede the interrupt, so that the woken loop sees it and ends; otherwise join could wait
  // out another full period.
  stop_ = true;
  libusb_hotplug_deregister_callback(context_->get(), handle_);
  libusb_interrupt_event_handler(context_->get());
  events_.join();
}

bool LibusbRemovalWatch::active() const {
  const std::lock_guard lock(mutex_);
  return registered_;
}

void LibusbRemovalWatch::watch(libusb_device* device, std::weak_ptr<std::atomic<bool>> gone) {
  const std::lock_guard lock(mutex_);
  if (!registered_ || device == nullptr) return;
  // Clears out entries of closed transports, so the list does not grow with each reopen.
  std::erase_if(watched_, [](const Watched& w) { return w.gone.expired(); });
  watched_.push_back(
      {libusb_get_bus_number(device), libusb_get_device_address(device), std::move(gone)});
}

int LIBUSB_CALL LibusbRemovalWatch::on_hotplug(libusb_context* /*context*/, libusb_device* device,
                                               libusb_hotplug_event event, void* self) {
  if (event == LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT) {
    static_cast<LibusbRemovalWatch*>(self)->device_left(device);
  }
  return 0;  // stay registered
}

void LibusbRemovalWatch::device_left(libusb_device* device) {
  const std::uint8_t bus_number = libusb_get_bus_number(device);
  const std::uint8_t address = libusb_get_device_address(device);
  const auto here = [&](const Watched& w) {
    return w.bus_number == bus_number && w.address == address;
  };
  bool raised = false;
  {
    const std::lock_guard lock(mutex_);
    for (const Watched& w : watched_) {
      if (!here(w)) continue;
      // Locking the weak pointer keeps the flag alive while it is set; a transport already gone is
      // skipped and does not count as raised.
      if (const auto gone = w.gone.lock()) {
        *gone = true;
        raised = true;
      }
    }
    // The address may soon belong to another device, whose removal must not match these old
    // entries.
    std::erase_if(watched_, here);
  }
  if (!raised) return;
  // mutex_ is free by now, so the listener may call start() or watch(). It must not call
  // set_listener(), which would wait for the lock held here.
  const std::lock_guard lock(listener_mutex_);
  if (listener_) listener_();
}

void LibusbRemovalWatch::set_listener(std::function<void()> listener) {
  const std::lock_guard lock(listener_mutex_);
  listener_ = std::move(listener);
}

void LibusbRemovalWatch::run_events() {
  while (!stop_) {
    // 60,000 ms splits into 60 seconds and 0 microseconds.
    timeval wait{kEventWaitMs / 1000, (kEventWaitMs % 1000) * 1000};
    libusb_handle_events_timeout_completed(context_->get(), &wait, nullptr);
  }
}

}  // namespace vexan::usb
