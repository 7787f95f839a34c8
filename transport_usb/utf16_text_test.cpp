#include "transport_usb/utf16_text.h"

#include <gtest/gtest.h>

namespace vexan::usb {
namespace {

TEST(Utf16leToUtf8, DecodesAndReplacesBrokenUnits) {
  const struct {
    std::vector<std::uint8_t> bytes;
    std::string text;
  } cases[] = {
      {{}, ""},
      {{'R', 0, 'i', 0, 'o', 0}, "Rio"},
      {{0xAD, 0x65, 0x87, 0x65}, "\xE6\x96\xAD\xE6\x96\x87"},  // 断文 in two units
      {{0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80"},          // a surrogate pair
      {{0x3D, 0xD8, 'A', 0},
       "\xEF\xBF\xBD"
       "A"},                           // a lone high surrogate
      {{0x00, 0xDE}, "\xEF\xBF\xBD"},  // a lone low surrogate
      {{'A', 0, 'B'}, "A"},            // an odd last byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf16le_to_utf8(c.bytes), c.text);
  }
}

}  // namespace
}  // namespace vexan::usb
