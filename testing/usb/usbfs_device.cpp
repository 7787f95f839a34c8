/*
 * Plays the kernel's part of usbfs for one emulated device. A submitted URB is accepted first and
 * run at once; its result joins `completed_`, or it is parked in `waiting_` until a later
 * transfer, a discard or an unplug moves it on. A reap by the same client then copies status and
 * data into that client's URB. The ioctl handler holds `mutex_` from start to end, so the helpers
 * it calls rely on the lock and must not take it again.
 */
#include "testing/usb/usbfs_device.h"

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>

namespace vexan::testing::usb {
namespace {

// A control URB's buffer starts with the setup packet, and the data follows it.
constexpr std::size_t kSetupSize = 8;
// USBDEVFS_CAP_REAP_AFTER_DISCONNECT holds only because `handle` serves reaps before it looks at
// `unplugged_`.
constexpr std::uint32_t kCapabilities =
    USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
    USBDEVFS_CAP_BULK_SCATTER_GATHER | USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
// umockdev gives the device node no poll readiness, so while a transfer waits libusb asks for
// finished ones in a tight loop; holding each "nothing yet" answer this long keeps it cheap.
constexpr guint kNothingToReapDelayMs = 2;
// The model's answer to a bulk read before it has queued a reply: a real player would NAK
// until it has one, so the read waits.
constexpr std::string_view kNothingQueued = "no reply queued by the simulated player";

// Setup fields are little-endian: the bytes 05 50 give 0x5005.
std::uint16_t le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// The reference points into the memory of `data` and is good only while that object lives.
usbdevfs_urb& urb_of(UMockdevIoctlData* data) {
  return *reinterpret_cast<usbdevfs_urb*>(data->data);
}

// A model failure as the URB status a host controller would report for it.
int urb_status_for(const core::CoreError& error) {
  // Failures are told apart by how their text ends, so a new wording in the model would turn a
  // stall into the general -EPROTO.
  if (error.device_gone()) return -ESHUTDOWN;
  if (error.text().ends_with("endpoint stalled")) return -EPIPE;
  return -EPROTO;
}

bool never_answered(const core::CoreError& error) {
  return error.text().ends_with("transfer was cancelled");
}

GObjectRef<UMockdevIoctlData> resolve(UMockdevIoctlData* data, std::size_t offset,
                                      std::size_t length) {
  // Follows the pointer stored at `offset` to `length` bytes of the client's memory. The reason
  // for a failure is dropped; callers see null and answer EFAULT.
  GError* error = nullptr;
  UMockdevIoctlData* resolved = umockdev_ioctl_data_resolve(data, offset, length, &error);
  if (error != nullptr) g_error_free(error);
  return GObjectRef<UMockdevIoctlData>(resolved);
}

void complete(UMockdevIoctlClient* client, long result, int error) {
  umockdev_ioctl_client_complete(client, result, error);
}

gboolean complete_nothing_to_reap(gpointer client) {
  complete(static_cast<UMockdevIoctlClient*>(client), -1, EAGAIN);
  return G_SOURCE_REMOVE;
}

void complete_nothing_to_reap_later(UMockdevIoctlClient* client) {
  GSource* source = g_timeout_source_new(kNothingToReapDelayMs);
  // The timer holds its own reference to the client, dropped when the source is destroyed, so the
  // client is still there when the callback runs.
  g_source_set_callback(source, complete_nothing_to_reap, g_object_ref(client), g_object_unref);
  // The callback runs in the main context of the calling thread. Once attached, the source is kept
  // by that context, so the local reference can go.
  g_source_attach(source, g_main_context_get_thread_default());
  g_source_unref(source);
}

}  // namespace

UsbfsDevice::UsbfsDevice(EmulatedDeviceProfile profile, SimPlayer* player)
    : profile_(std::move(profile)), player_(player), handler_(umockdev_ioctl_base_new()) {
  // Both signals carry a plain pointer to this object, so it must stay at one address until they
  // are disconnected.
  signal_ = g_signal_connect(handler_.get(), "handle-ioctl", G_CALLBACK(on_ioctl), this);
  vanished_signal_ =
      g_signal_connect(handler_.get(), "client-vanished", G_CALLBACK(on_client_vanished), this);
}

UsbfsDevice::~UsbfsDevice() {
  // The handler is reference-counted and may live on elsewhere; disconnecting keeps it from
  // calling into a destroyed device.
  g_signal_handler_disconnect(handler_.get(), vanished_signal_);
  g_signal_handler_disconnect(handler_.get(), signal_);
}

void UsbfsDevice::on_client_vanished(UMockdevIoctlBase* /*handler*/, UMockdevIoctlClient* client,
                                     gpointer self) {
  auto* device = static_cast<UsbfsDevice*>(self);
  const std::lock_guard lock(device->mutex_);
  // Without this, a client that closed its file while holding the interface would make later
  // claims by others fail with EBUSY.
  if (device->claimed_by_ == client) device->claimed_by_ = nullptr;
}

void UsbfsDevice::unplug() {
  // Pulling the plug cuts the player's power: what it had queued is gone with it.
  if (player_ != nullptr) player_->power_loss();
  const std::lock_guard lock(mutex_);
  unplugged_ = true;
  // Parked transfers are finished, not dropped, so their owners can still reap them. A client gets
  // ENODEV from a reap only when it has no finished transfer left.
  for (Urb& urb : waiting_) {
    urb.status = -ESHUTDOWN;
    urb.actual_length = 0;
    urb.reply.reset();
    completed_.push_back(std::move(urb));
  }
  waiting_.clear();
}

gboolean UsbfsDevice::on_ioctl(UMockdevIoctlBase* /*handler*/, UMockdevIoctlClient* client,
                               gpointer self) {
  static_cast<UsbfsDevice*>(self)->handle(client);
  // TRUE tells umockdev that the ioctl is taken care of, even where its answer comes later from
  // the timer.
  return TRUE;
}

void UsbfsDevice::handle(UMockdevIoctlClient* client) {
  const std::lock_guard lock(mutex_);
  const gulong request = umockdev_ioctl_client_get_request(client);
  UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);

  // Comes before the unplugged check so that transfers ended by the unplugging can still be
  // collected.
  if (request == USBDEVFS_REAPURB || request == USBDEVFS_REAPURBNDELAY) {
    ++reap_requests_;
    reap(client);
    return;
  }
  if (unplugged_) {
    complete(client, -1, ENODEV);
    return;
  }
  switch (request) {
    case USBDEVFS_GET_CAPABILITIES: {
      const auto caps = resolve(arg, 0, sizeof(std::uint32_t));
      // Leaving the switch by `break` means that the client's memory could not be reached and
      // leads to the EFAULT at the end. Paths that have already answered must return, since an
      // ioctl is completed once.
      if (!caps) break;
      std::memcpy(caps->data, &kCapabilities, sizeof kCapabilities);
      complete(client, 0, 0);
      return;
    }
    case USBDEVFS_CLAIMINTERFACE: {
      const auto number = resolve(arg, 0, sizeof(unsigned int));
      if (!number) break;
      unsigned int interface = 0;
      std::memcpy(&interface, number->data, sizeof interface);
      // Interface 0 is the only one. Its holder may claim it again, while a bound driver keeps
      // every client out.
      if (interface != 0) {
        complete(client, -1, ENOENT);
      } else if (profile_.driver_bound || (claimed_by_ != nullptr && claimed_by_ != client)) {
        complete(client, -1, EBUSY);
      } else {
        claimed_by_ = client;
        complete(client, 0, 0);
      }
      return;
    }
    case USBDEVFS_RELEASEINTERFACE:
      // A release by a client that is not the holder also succeeds, but leaves the other's claim
      // in place.
      if (claimed_by_ == client) claimed_by_ = nullptr;
      complete(client, 0, 0);
      return;
    case USBDEVFS_SETINTERFACE: {
      const auto setting = resolve(arg, 0, sizeof(usbdevfs_setinterface));
      if (!setting) break;
      usbdevfs_setinterface wanted{};
      std::memcpy(&wanted, setting->data, sizeof wanted);
      if (wanted.interface != 0 || wanted.altsetting != 0) {
        complete(client, -1, EINVAL);
        return;
      }
      // Choosing the setting again reaches the model as a reset. If the model reports the device
      // gone, the client gets ENODEV; other failures become EIO.
      if (player_ != nullptr) {
        const Status reset = player_->reset();
        if (!reset) {
          complete(client, -1, urb_status_for(reset.error()) == -ESHUTDOWN ? ENODEV : EIO);
          return;
        }
      }
      alt_setting_ = 0;
      complete(client, 0, 0);
      return;
    }
    case USBDEVFS_SUBMITURB: {
      auto urb = resolve(arg, 0, sizeof(usbdevfs_urb));
      if (!urb) break;
      submit(client, std::move(urb));
      return;
    }
    case USBDEVFS_DISCARDURB:
      discard(client);
      return;
    default:
      complete(client, -1, ENOTTY);
      return;
  }
  complete(client, -1, EFAULT);
}

void UsbfsDevice::submit(UMockdevIoctlClient* client, GObjectRef<UMockdevIoctlData> urb_data) {
  const usbdevfs_urb& urb = urb_of(urb_data.get());
  const bool known_type =
      urb.type == USBDEVFS_URB_TYPE_CONTROL || urb.type == USBDEVFS_URB_TYPE_BULK;
  // `process_control` reads eight setup bytes without checking, so shorter control URBs must be
  // refused here. The negative length has to be caught before the casts to an unsigned size.
  if (!known_type || urb.buffer_length < 0 ||
      (urb.type == USBDEVFS_URB_TYPE_BULK && !has_endpoint(urb.endpoint)) ||
      (urb.type == USBDEVFS_URB_TYPE_CONTROL &&
       static_cast<std::size_t>(urb.buffer_length) < kSetupSize)) {
    complete(client, -1, EINVAL);
    return;
  }
  Urb entry;
  entry.client = client;
  entry.buffer = resolve(urb_data.get(), offsetof(usbdevfs_urb, buffer),
                         static_cast<std::size_t>(urb.buffer_length));
  // Moving the pointer leaves the object where it is, so `urb` still refers to live memory below.
  entry.urb = std::move(urb_data);
  if (urb.buffer_length > 0 && !entry.buffer) {
    complete(client, -1, EFAULT);
    return;
  }
  // Success here means only that the URB was accepted. How the transfer went is reported through
  // its status when it is reaped.
  complete(client, 0, 0);
  process(std::move(entry));
}

void UsbfsDevice::process(Urb urb) {
  if (urb_of(urb.urb.get()).type == USBDEVFS_URB_TYPE_CONTROL) {
    process_control(std::move(urb));
  } else {
    process_bulk(std::move(urb));
  }
}

void UsbfsDevice::process_control(Urb urb) {
  const std::uint8_t* setup = urb.buffer->data;
  const std::uint8_t request_type = setup[0];
  const std::uint8_t request = setup[1];
  const std::uint16_t value = le16(setup + 2);
  const std::uint16_t index = le16(setup + 4);
  const std::uint16_t length = le16(setup + 6);
  const bool in = (request_type & 0x80) != 0;
  // Room for data behind the setup packet: a buffer of 72 bytes leaves 64.
  const std::size_t room = static_cast<std::size_t>(urb.buffer->data_len) - kSetupSize;

  // Bits 5 and 6 hold the request type: 0x80 gives 0x00, a standard request, and 0xC0 gives 0x40,
  // a vendor request.
  const std::uint8_t type = request_type & 0x60;
  if (type == 0x00) {
    auto reply = standard_reply(request_type, request, value, index);
    if (!reply) {
      complete_with(std::move(urb), -EPIPE);
      return;
    }
    // The reply can only shrink here: 18 bytes asked for with a length of 8 come back as 8.
    reply->resize(std::min({reply->size(), static_cast<std::size_t>(length), room}));
    complete_with(std::move(urb), 0, std::move(reply));
    return;
  }
  // Requests of other types, and vendor requests to a device without a player, end as a stall.
  if (type != 0x40 || player_ == nullptr) {
    complete_with(std::move(urb), -EPIPE);
    return;
  }
  const core::ControlSetup control{request, value, index, length};
  if (in) {
    auto reply = player_->control_in(control);
    if (!reply) {
      fail_or_wait(std::move(urb), reply.error());
      return;
    }
    reply->resize(std::min({reply->size(), static_cast<std::size_t>(length), room}));
    complete_with(std::move(urb), 0, std::move(reply).value());
  } else {
    const core::ByteView data(urb.buffer->data + kSetupSize, std::min<std::size_t>(length, room));
    const Status sent = player_->control_out(control, data);
    if (!sent) {
      fail_or_wait(std::move(urb), sent.error());
      return;
    }
    // Counts the data alone, without the eight setup bytes.
    urb.actual_length = static_cast<int>(data.size());
    complete_with(std::move(urb), 0);
  }
  // A vendor request that went through may have given the model something to send, so parked bulk
  // reads get another try.
  retry_waiting_reads();
}

void UsbfsDevice::process_bulk(Urb urb) {
  const usbdevfs_urb& header = urb_of(urb.urb.get());
  const auto length = static_cast<std::size_t>(header.buffer_length);
  if (player_ == nullptr) {
    complete_with(std::move(urb), -EPIPE);
    return;
  }
  if ((header.endpoint & 0x80) != 0) {
    auto reply = player_->bulk_in(length);
    if (!reply) {
      // Decided anew on each attempt, so a retried read that again finds nothing is parked again.
      urb.retry_on_next_out = reply.error().text().ends_with(kNothingQueued);
      fail_or_wait(std::move(urb), reply.error());
      return;
    }
    complete_with(std::move(urb), 0, std::move(reply).value());
    return;
  }
  // A bulk write without data still reaches the model, as an empty view.
  const core::ByteView data(urb.buffer ? urb.buffer->data : nullptr, urb.buffer ? length : 0);
  const Status sent = player_->bulk_out(data);
  if (!sent) {
    fail_or_wait(std::move(urb), sent.error());
    return;
  }
  urb.actual_length = static_cast<int>(length);
  complete_with(std::move(urb), 0);
  retry_waiting_reads();
}

std::optional<core::Bytes> UsbfsDevice::standard_reply(std::uint8_t request_type,
                                                       std::uint8_t request, std::uint16_t value,
                                                       std::uint16_t index) const {
  constexpr std::uint8_t kGetStatus = 0x00;
  constexpr std::uint8_t kGetDescriptor = 0x06;
  constexpr std::uint8_t kGetConfiguration = 0x08;
  constexpr std::uint8_t kGetInterface = 0x0A;
  // No standard request towards the device is carried out here; null makes the caller report a
  // stall.
  if ((request_type & 0x80) == 0) return std::nullopt;
  switch (request) {
    case kGetStatus:
      return core::Bytes{0, 0};
    case kGetConfiguration:
      return core::Bytes{1};
    case kGetInterface:
      if (index != 0) return std::nullopt;
      return core::Bytes{alt_setting_};
    case kGetDescriptor:
      // The high byte is the descriptor type and the low byte its index: 0x0302 asks for string 2.
      switch (value >> 8) {
        case 0x01:
          return device_descriptor(profile_);
        case 0x02:
          return configuration_descriptor(profile_);
        case 0x03:
          return string_descriptor(profile_, static_cast<std::uint8_t>(value & 0xFF));
        default:
          return std::nullopt;
      }
    default:
      return std::nullopt;
  }
}

void UsbfsDevice::fail_or_wait(Urb urb, const core::CoreError& error) {
  // Flagged reads are tried again after a later transfer; the others stay parked until a discard
  // or an unplug.
  if (urb.retry_on_next_out || never_answered(error)) {
    waiting_.push_back(std::move(urb));
  } else {
    complete_with(std::move(urb), urb_status_for(error));
  }
}

void UsbfsDevice::complete_with(Urb urb, int status, std::optional<core::Bytes> reply) {
  urb.status = status;
  // Without a reply the count set by the caller stays, as a finished OUT transfer needs.
  if (reply) urb.actual_length = static_cast<int>(reply->size());
  urb.reply = std::move(reply);
  completed_.push_back(std::move(urb));
}

void UsbfsDevice::retry_waiting_reads() {
  std::vector<Urb> still_waiting;
  std::vector<Urb> retry;
  for (Urb& urb : waiting_) {
    (urb.retry_on_next_out ? retry : still_waiting).push_back(std::move(urb));
  }
  // Must be replaced before the retries, because `process_bulk` may park a read in `waiting_`
  // again. The retried URBs are all reads, which do not call this method, so it does not recurse.
  waiting_ = std::move(still_waiting);
  for (Urb& urb : retry) process_bulk(std::move(urb));
}

void UsbfsDevice::reap(UMockdevIoctlClient* client) {
  // Takes the client's earliest finished transfer, so each client reaps in order of completion.
  const auto ready = std::ranges::find(completed_, client, &Urb::client);
  if (ready == completed_.end()) {
    if (unplugged_) {
      complete(client, -1, ENODEV);
    } else if (std::ranges::find(waiting_, client, &Urb::client) != waiting_.end()) {
      // The answer is held back only while this client has a transfer parked; with none, EAGAIN
      // goes out at once.
      complete_nothing_to_reap_later(client);
    } else {
      complete(client, -1, EAGAIN);
    }
    return;
  }
  Urb urb = std::move(*ready);
  completed_.erase(ready);

  usbdevfs_urb& header = urb_of(urb.urb.get());
  if (urb.reply && urb.buffer) {
    // Control data goes behind the setup packet, bulk data at the start of the buffer.
    const std::size_t offset = header.type == USBDEVFS_URB_TYPE_CONTROL ? kSetupSize : 0;
    const std::size_t room = static_cast<std::size_t>(urb.buffer->data_len) - offset;
    const std::size_t n = std::min(room, urb.reply->size());
    std::memcpy(urb.buffer->data + offset, urb.reply->data(), n);
    urb.actual_length = static_cast<int>(n);
  }
  header.status = urb.status;
  header.actual_length = urb.actual_length;

  const auto slot = resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(void*));
  // Hands back the client's own URB through the pointer its reap argument names. Status, length
  // and data are filled in before this, since the client may read them as soon as the ioctl
  // returns.
  if (!slot || !umockdev_ioctl_data_set_ptr(slot.get(), 0, urb.urb.get())) {
    complete(client, -1, EFAULT);
    return;
  }
  complete(client, 0, 0);
}

void UsbfsDevice::discard(UMockdevIoctlClient* client) {
  gulong address = 0;
  // The argument is the URB's address in the client's memory, used only for comparing and so not
  // resolved. The client is compared too, as two processes may use the same address.
  std::memcpy(&address, umockdev_ioctl_client_get_arg(client)->data, sizeof address);
  const auto found = std::ranges::find_if(waiting_, [&](const Urb& urb) {
    return urb.client == client && urb.urb->client_addr == address;
  });
  // A URB that has already finished is not in `waiting_`; it gets EINVAL and can still be reaped
  // with its real result.
  if (found == waiting_.end()) {
    complete(client, -1, EINVAL);
    return;
  }
  Urb urb = std::move(*found);
  waiting_.erase(found);
  urb.actual_length = 0;
  // A discarded transfer still has to be reaped, and -ENOENT is how its owner learns that it was
  // cancelled.
  complete_with(std::move(urb), -ENOENT);
  complete(client, 0, 0);
}

bool UsbfsDevice::has_endpoint(std::uint8_t address) const {
  return std::ranges::any_of(profile_.endpoints,
                             [&](const EmulatedEndpoint& e) { return e.address == address; });
}

}  // namespace vexan::testing::usb
