#include "core/protocol/device_string.h"

#include <gtest/gtest.h>

#include "core/protocol/file_record.h"
#include "core/protocol/utf8.h"
#include "testing/real_titles.h"

namespace vexan::core {
namespace {

constexpr std::size_t kSlot = file_record::kTitle;

// A file record whose title slot starts with `bytes`; the next slot is filled with 'z' so a
// 64-byte text has no terminator within reach.
Bytes record_with_title(const Bytes& bytes) {
  Bytes record(kFileRecordSize, 0);
  std::copy(bytes.begin(), bytes.end(), record.begin() + kSlot);
  std::fill_n(record.begin() + file_record::kArtist, kTextSlotSize, 'z');
  return record;
}

Bytes utf8_bytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

TEST(DecodeDeviceString, Fallbacks) {
  const struct {
    const char* name;
    Bytes slot;
    std::string text;
  } cases[] = {
      {"ascii", utf8_bytes("Hello"), "Hello"},
      {"zero first byte hides the rest", {0x00, 'a', 'b'}, ""},
      {"64 bytes without terminator", Bytes(64, 'a'), std::string(64, 'a')},
      {"utf-8 beyond latin-1 stays", utf8_bytes("\xE4\xBD\xA0\xE5\xA5\xBD"),
       "\xE4\xBD\xA0\xE5\xA5\xBD"},
      {"utf-8 stored as its bytes is restored", {0xC3, 0x83, 0xC2, 0xA4}, "\xC3\xA4"},
      {"latin-1 letter whose byte is no text stays", {0xC3, 0xA4}, "\xC3\xA4"},
      {"gbk", {0xC4, 0xE3, 0xBA, 0xC3}, "\xE4\xBD\xA0\xE5\xA5\xBD"},
      {"gbk stored as its bytes is restored",
       {0xC3, 0x84, 0xC3, 0xA3, 0xC2, 0xBA, 0xC3, 0x83},
       "\xE4\xBD\xA0\xE5\xA5\xBD"},
      {"neither utf-8 nor gbk is latin-1", {0xFF, 0xFE}, "\xC3\xBF\xC3\xBE"},
      {"incomplete gbk at the end is latin-1", {'a', 0xC4}, "a\xC3\x84"},
      // U+00DC then b would read as one GBK character with an ASCII trail: not restored.
      {"Uber as utf-8",
       utf8_bytes("\xC3\x9C"
                  "ber"),
       "\xC3\x9C"
       "ber"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_device_string(record_with_title(c.slot), kSlot), c.text) << c.name;
  }
}

// Bytes read one by one as characters and stored as their UTF-8 form, as some tools did.
Bytes each_byte_as_utf8(const Bytes& bytes) {
  std::string text;
  for (const std::uint8_t b : bytes) append_utf8(text, b);
  return utf8_bytes(text);
}

// The restoring step takes GBK only when the text does not read as Latin, which GBK read one byte
// per character almost never does and accented Latin text nearly always does.
TEST(DecodeDeviceString, RestoresGbkStoredAsItsBytesButNotAccentedLatin) {
  const struct {
    const char* name;
    Bytes slot;
    std::string text;
  } cases[] = {
      {"Bjork", utf8_bytes("Bj\xC3\xB6rk"), "Bj\xC3\xB6rk"},
      {"Pokemon Theme", utf8_bytes("Pok\xC3\xA9mon Theme"), "Pok\xC3\xA9mon Theme"},
      {"Senorita", utf8_bytes("Se\xC3\xB1orita"), "Se\xC3\xB1orita"},
      {"Sinead O'Connor",
       utf8_bytes("Sin\xC3\xA9"
                  "ad O'Connor"),
       "Sin\xC3\xA9"
       "ad O'Connor"},
      {"four-byte sequence refused", each_byte_as_utf8({0x81, 0x30, 0x81, 0x30}),
       "\xC2\x81"
       "0\xC2\x81"
       "0"},
      {"ge ming", each_byte_as_utf8({0xB8, 0xE8, 0xC3, 0xFB}), "\xE6\xAD\x8C\xE5\x90\x8D"},
      {"gao bai qi qiu", each_byte_as_utf8({0xB8, 0xE6, 0xB0, 0xD7, 0xC6, 0xF8, 0xC7, 0xF2}),
       "\xE5\x91\x8A\xE7\x99\xBD\xE6\xB0\x94\xE7\x90\x83"},
      {"dong feng po", each_byte_as_utf8({0xB6, 0xAB, 0xB7, 0xE7, 0xC6, 0xC6}),
       "\xE4\xB8\x9C\xE9\xA3\x8E\xE7\xA0\xB4"},
      {"trail bytes 0x80..0xA0",
       each_byte_as_utf8({0x81, 0x80, 0x88, 0x90, 0x90, 0xA0, 0xA0, 0x81}),
       "\xE4\xBA\x90\xE5\x9E\x9A\xE6\x82\xB9\xE7\x88\x9C"},
      {"gbk with ascii and the euro sign", each_byte_as_utf8({'A', 0x80, 0xB8, 0xE8, ' '}),
       "A\xE2\x82\xAC\xE6\xAD\x8C "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_device_string(record_with_title(c.slot), kSlot), c.text) << c.name;
  }
}

// Real titles as vexan writes them (UTF-8) read as themselves; Chinese ones stored as the UTF-8
// of their GBK bytes, or as those bytes themselves, read as Chinese.
TEST(DecodeDeviceString, RealAccentedTitlesStayAndRealGbkTitlesAreRestored) {
  for (const auto table : vexan::testing::kLatinTitleTables) {
    for (const std::string_view title : table) {
      EXPECT_EQ(decode_device_string(record_with_title(utf8_bytes(title)), kSlot), title);
    }
  }
  for (const auto table : vexan::testing::kChineseTitleTables) {
    for (const std::string_view title : table) {
      const std::string gbk = vexan::testing::gbk_bytes(title);
      ASSERT_FALSE(gbk.empty()) << title;
      const std::string stored = vexan::testing::bytes_as_latin1_utf8(gbk);
      ASSERT_LE(stored.size(), kTextSlotSize) << title;
      EXPECT_EQ(decode_device_string(record_with_title(utf8_bytes(stored)), kSlot), title);
      EXPECT_EQ(decode_device_string(record_with_title(utf8_bytes(gbk)), kSlot), title);
    }
  }
}

// Whatever the player stored, the texts handed on are valid UTF-8.
TEST(DecodeDeviceString, AlwaysYieldsValidUtf8) {
  std::uint32_t seed = 1;
  const auto next = [&seed] {
    seed = seed * 1103515245U + 12345U;
    return static_cast<std::uint8_t>(seed >> 16);
  };
  for (int round = 0; round < 20000; ++round) {
    Bytes slot(1 + round % kTextSlotSize);
    for (auto& b : slot) {
      // Mostly high bytes, where the decoders branch.
      b = static_cast<std::uint8_t>(next() | (round % 3 ? 0x80 : 0));
    }
    const std::string text = decode_device_string(record_with_title(slot), kSlot);
    ASSERT_TRUE(is_valid_utf8(text_bytes(text))) << round;
  }
}

TEST(DecodeDeviceString, SlotOutsideTheBufferIsEmpty) {
  const Bytes tiny = {'a', 'b', 'c'};
  EXPECT_EQ(decode_device_string(tiny, 1), "bc");
  EXPECT_EQ(decode_device_string(tiny, 3), "");
  EXPECT_EQ(read_record_cstr(tiny, 10), "");
}

TEST(ReadRecordCstr, LossyUtf8UpToTheFirstZero) {
  const struct {
    const char* name;
    Bytes slot;
    std::string text;
  } cases[] = {
      {"text", {'I', 'N', 'T', 0, 'x'}, "INT"},
      {"invalid byte", {'a', 0xFF}, "a\xEF\xBF\xBD"},
      {"at most 64 bytes", Bytes(64, 'a'), std::string(64, 'a')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_record_cstr(record_with_title(c.slot), kSlot), c.text) << c.name;
  }
}

}  // namespace
}  // namespace vexan::core
