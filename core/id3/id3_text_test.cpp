#include "core/id3/id3_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace vexan::core {
namespace {

struct TextCase {
  std::vector<std::uint8_t> body;
  const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.body);
}

class DecodeId3Text : public ::testing::TestWithParam<TextCase> {};

TEST_P(DecodeId3Text, GivesTheText) {
  EXPECT_EQ(decode_id3_text(GetParam().body), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, DecodeId3Text,
    ::testing::Values(
        TextCase{{}, ""}, TextCase{{0x04, 0x41, 0x42}, ""}, TextCase{{0xFF, 0x41}, ""},
        // Encoding 3 is UTF-8 up to the first zero byte; so is encoding 0 when it is valid
        // UTF-8, else plausible GBK, else Latin-1.
        TextCase{{0x00, 0xE9, 0x74, 0xE9}, "été"},
        TextCase{{0x00, 0xE8, 0xB5, 0x9B, 0xE9, 0xA9, 0xAC}, "赛马"},
        TextCase{{0x00, 0xC8, 0xFC, 0xC2, 0xED, 0x00, 0x41}, "赛马"},
        TextCase{{0x00, 'C', 'a', 'f', 0xE9, ' ', 'D', 0xE9, 'j', 0xE0}, "Café Déjà"},
        TextCase{{0x03, 0xE9, 0x74, 0xE9}, "\xEF\xBF\xBDt\xEF\xBF\xBD"},
        TextCase{{0x03, 0xE8, 0xB5, 0x9B, 0xE9, 0xA9, 0xAC, 0x00, 0x41}, "赛马"},
        TextCase{{0x00, 'a', 'b', 'c'}, "abc"}, TextCase{{0x03}, ""},
        // Encoding 1: the byte-order mark decides the order and is not part of the text.
        TextCase{{0x01, 0xFF, 0xFE, 0x41, 0x00, 0x42, 0x00, 0x00, 0x00}, "AB"},
        TextCase{{0x01, 0xFE, 0xFF, 0x00, 0x41, 0x00, 0x42}, "AB"},
        TextCase{{0x01, 0x41, 0x00, 0x42, 0x00}, "AB"},
        TextCase{{0x01, 0xFF, 0xFE, 0x5B, 0x8D, 0x6C, 0x9A}, "赛马"},
        // Encoding 2: big-endian; a zero unit ends the text and an odd last byte is dropped.
        TextCase{{0x02, 0x00, 0x41, 0x00, 0x42, 0x00, 0x00, 0x00, 0x43}, "AB"},
        TextCase{{0x02, 0x00, 0x41, 0x00}, "A"},
        // Surrogate pairs join; unpaired halves become U+FFFD.
        TextCase{{0x02, 0xD8, 0x3C, 0xDF, 0xB5}, "🎵"},
        TextCase{{0x02, 0xD8, 0x3C, 0x00, 0x41},
                 "\xEF\xBF\xBD"
                 "A"},
        TextCase{{0x01, 0x00, 0xDC, 0x41, 0x00},
                 "\xEF\xBF\xBD"
                 "A"}));

}  // namespace
}  // namespace vexan::core
