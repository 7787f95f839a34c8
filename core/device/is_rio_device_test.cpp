/*
 * Runs is_rio_device over a table of number pairs with the answer expected for each.
 */
#include <gtest/gtest.h>

#include "core/device/usb_bus.h"

namespace vexan::core {
namespace {

TEST(IsRioDevice, VendorAndOneOfTheFourProducts) {
  // 0x5008 lies between accepted products and is refused, so the products are a list and not a
  // range.
  const struct {
    std::uint16_t vendor, product;
    bool rio;
  } cases[] = {
      {0x045A, 0x5005, true},  {0x045A, 0x5006, true},  {0x045A, 0x5007, true},
      {0x045A, 0x5009, true},  {0x045A, 0x5008, false}, {0x045B, 0x5005, false},
      {0x046D, 0xC52B, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_rio_device(c.vendor, c.product), c.rio)
        << std::hex << c.vendor << ":" << c.product;
  }
}

}  // namespace
}  // namespace vexan::core
