#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include <umockdev.h>

#include "testing/sim_player.h"
#include "testing/usb/emulated_device_profile.h"
#include "testing/usb/gobject_ref.h"

namespace vexan::testing::usb {

// The usbfs side of one emulated device: answers the ioctls that libusb sends to its device
// node. Standard requests (descriptors, the current alternate setting) are answered here from
// the profile; vendor control requests and bulk transfers go to the player model, if there is one.
// Requests arrive on the testbed's worker thread; `unplug` may come from any thread.
class UsbfsDevice {
 public:
  // `player` may be null: such a device answers standard requests only.
  UsbfsDevice(EmulatedDeviceProfile profile, SimPlayer* player);
  ~UsbfsDevice();
  UsbfsDevice(const UsbfsDevice&) = delete;
  UsbfsDevice& operator=(const UsbfsDevice&) = delete;

  UMockdevIoctlBase* handler() const { return handler_.get(); }
  const EmulatedDeviceProfile& profile() const { return profile_; }

  // How many reap requests reached the device: an idle link whose files nobody polls has none.
  std::uint64_t reap_requests() const { return reap_requests_; }

  // The device goes away: transfers in flight end with ESHUTDOWN, later requests fail with
  // ENODEV.
  void unplug();

 private:
  struct Urb {
    UMockdevIoctlClient* client = nullptr;  // the connection it came on; reaped there only
    GObjectRef<UMockdevIoctlData> urb;
    GObjectRef<UMockdevIoctlData> buffer;  // null for a transfer without data
    int status = 0;
    int actual_length = 0;
    std::optional<core::Bytes> reply;  // the data an IN transfer hands back
    bool retry_on_next_out = false;    // a bulk read that found nothing queued yet
  };

  static gboolean on_ioctl(UMockdevIoctlBase* handler, UMockdevIoctlClient* client, gpointer self);
  static void on_client_vanished(UMockdevIoctlBase* handler, UMockdevIoctlClient* client,
                                 gpointer self);
  void handle(UMockdevIoctlClient* client);
  void submit(UMockdevIoctlClient* client, GObjectRef<UMockdevIoctlData> urb_data);
  void reap(UMockdevIoctlClient* client);
  void discard(UMockdevIoctlClient* client);
  // Runs one URB against the profile and the model: completes it or leaves it waiting.
  void process(Urb urb);
  void process_control(Urb urb);
  void process_bulk(Urb urb);
  std::optional<core::Bytes> standard_reply(std::uint8_t request_type, std::uint8_t request,
                                            std::uint16_t value, std::uint16_t index) const;
  // A request the model refused: one it never answers (or a read with nothing queued yet)
  // waits, any other ends with the status a host controller would report.
  void fail_or_wait(Urb urb, const core::CoreError& error);
  void complete_with(Urb urb, int status, std::optional<core::Bytes> reply = std::nullopt);
  void retry_waiting_reads();
  bool has_endpoint(std::uint8_t address) const;

  const EmulatedDeviceProfile profile_;
  SimPlayer* const player_;
  GObjectRef<UMockdevIoctlBase> handler_;
  gulong signal_ = 0;
  gulong vanished_signal_ = 0;

  std::mutex mutex_;
  std::deque<Urb> completed_;
  std::vector<Urb> waiting_;
  bool unplugged_ = false;
  std::atomic<std::uint64_t> reap_requests_{0};
  std::uint8_t alt_setting_ = 0;
  // The open file that claimed interface 0; another one is refused until it lets go, as the
  // kernel refuses a second claim. Closing the file lets go.
  UMockdevIoctlClient* claimed_by_ = nullptr;
};

}  // namespace vexan::testing::usb
