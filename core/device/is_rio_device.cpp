/*
 * Accepts a USB device only when its vendor number matches and its product number is listed.
 */
#include "core/device/usb_bus.h"

#include <algorithm>

namespace vexan::core {

bool is_rio_device(std::uint16_t vendor_id, std::uint16_t product_id) {
  return vendor_id == RIO_VENDOR_ID &&
         std::ranges::find(RIO_PRODUCT_IDS, product_id) != std::end(RIO_PRODUCT_IDS);
}

}  // namespace vexan::core
