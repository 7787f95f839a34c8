#include "core/protocol/gbk_plausible.h"

#include <gtest/gtest.h>

#include "core/protocol/utf8.h"

namespace vexan::core {
namespace {

TEST(DecodePlausibleGbk, KeepsRealGbkAndRefusesLatinLookalikes) {
  struct Case {
    std::string bytes;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"\xB8\xE8\xC3\xFB", "歌名"},
      {"\xB6\xAB\xB7\xE7\xC6\xC6", "东风破"},
      // Second bytes in 0x80..0xA0 are still two-byte characters.
      {"\x81\x80\x81\xA0", "亐仩"},
      {"plain ASCII", "plain ASCII"},
      // "Björk" and "Café" in Latin-1: a Latin letter or nothing after the accent.
      {"Bj\xF6rk", std::nullopt},
      {"Caf\xE9", std::nullopt},
      // A four-byte sequence (second byte a digit).
      {"\x81\x30\x81\x30", std::nullopt},
      // Decoding errors are never plausible.
      {"\xFF\xA1", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_plausible_gbk(text_bytes(c.bytes)), c.expected) << c.bytes;
  }
}

}  // namespace
}  // namespace vexan::core
