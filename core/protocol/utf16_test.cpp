/*
 * Runs one table of byte sequences through decode_utf16, covering both byte orders, whole and
 * broken surrogate pairs, an odd length and both treatments of NUL.
 */
#include "core/protocol/utf16.h"

#include <gtest/gtest.h>

namespace vexan::core {
namespace {

TEST(Utf16, UnitsInEitherOrderBecomeUtf8) {
  const struct {
    const char* name;
    Bytes input;
    Utf16Order order;
    bool stop_at_nul;
    // A std::string rather than a C string, because the "NUL kept" case has a zero inside its
    // expected text; that case gives the length 3 explicitly, or the literal would end at "a".
    std::string text;
  } cases[] = {
      {"little-endian", {'a', 0, 0x2D, 0x4E}, Utf16Order::kLittle, false, "a\xE4\xB8\xAD"},
      {"big-endian", {0, 'a', 0x4E, 0x2D}, Utf16Order::kBig, false, "a\xE4\xB8\xAD"},
      {"pair", {0x3D, 0xD8, 0x00, 0xDE}, Utf16Order::kLittle, false, "\xF0\x9F\x98\x80"},
      {"lone high then letter", {0xD8, 0x3D, 0, 'x'}, Utf16Order::kBig, false, "\xEF\xBF\xBDx"},
      {"lone low", {0x00, 0xDE}, Utf16Order::kLittle, false, "\xEF\xBF\xBD"},
      {"odd last byte dropped", {'a', 0, 'b'}, Utf16Order::kLittle, false, "a"},
      {"NUL kept", {'a', 0, 0, 0, 'b', 0}, Utf16Order::kLittle, false, std::string("a\0b", 3)},
      {"NUL ends", {'a', 0, 0, 0, 'b', 0}, Utf16Order::kLittle, true, "a"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decode_utf16(c.input, c.order, c.stop_at_nul), c.text) << c.name;
}

}  // namespace
}  // namespace vexan::core
