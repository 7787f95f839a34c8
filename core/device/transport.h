#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/bytes.h"
#include "core/result.h"

namespace vexan::core {

// One vendor control request. The request type is not part of it: control IN is always
// bmRequestType 0xC0 and control OUT 0x40.
struct ControlSetup {
  std::uint8_t request = 0;
  std::uint16_t value = 0;
  std::uint16_t index = 0;
  // wLength of a control IN request; control OUT sends the length of its data instead.
  std::uint16_t length = 0;

  friend bool operator==(const ControlSetup&, const ControlSetup&) = default;
};

// The link to an open player. Each operation blocks until it completes. Destroying the
// transport closes the link.
class Transport {
 public:
  virtual ~Transport() = default;

  virtual Status control_out(ControlSetup setup, ByteView data) = 0;
  // Yields the bytes the device returned, which may be fewer than asked for.
  virtual Result<Bytes> control_in(ControlSetup setup) = 0;
  // The endpoint is accepted and not used: writes always go to 0x02.
  virtual Status bulk_out(std::uint8_t endpoint, ByteView data) = 0;
  // The endpoint is accepted and not used: reads always come from 0x81. A short read is no
  // failure.
  virtual Result<Bytes> bulk_in(std::uint8_t endpoint, std::size_t length) = 0;
  // Selects alternate setting 0 of interface 0.
  virtual Status reset() = 0;
  // One bulk read that waits only briefly: the bytes, or none when nothing came in time. Used
  // to drop what the player still has queued; a link that cannot wait briefly answers none.
  virtual Result<std::optional<Bytes>> bulk_in_briefly(std::size_t length) {
    (void)length;
    return std::optional<Bytes>{};
  }
  // True once the link knows its device has left the bus (a removal notice or a transfer that
  // found no device); every later call fails. Links that cannot tell answer false.
  virtual bool device_gone() const { return false; }
};

inline constexpr std::uint8_t kBulkInEndpoint = 0x81;
inline constexpr std::uint8_t kBulkOutEndpoint = 0x02;

}  // namespace vexan::core
