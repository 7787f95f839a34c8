/*
 * Checks the packet layout, the naming of replies and the matching of an expected token. Small
 * helpers build the replies, either padded with zeros to a given length or exactly as long as
 * their text. The tables cover full replies, short ones, empty ones and ones whose token does not
 * start at the first byte.
 */
#include "core/protocol/tokens.h"

#include <string>

#include <gtest/gtest.h>

#include "core/protocol/utf8.h"

namespace vexan::core {
namespace {

// The head must not be longer than the length asked for, since the copy does not check it.
Bytes reply_of(std::string_view head, std::size_t length) {
  Bytes reply(length, 0);
  std::copy(head.begin(), head.end(), reply.begin());
  return reply;
}

// "SRIORDY" whose eighth byte is not part of the token.
Bytes ready_with_flag() {
  Bytes reply = reply_of("SRIORDY", kTokenPacketSize);
  // A nonzero byte is needed here: a zero would be trimmed as padding, and the test could not tell
  // a seven-byte match from an eight-byte fallback.
  reply[7] = 0x01;
  return reply;
}

// Adds no padding, so a reply can end in the middle of a token.
Bytes bytes_of(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// The comparison covers all 64 bytes, so a stray value after the checksum fails as well as a wrong
// token.
TEST(TokenPacket, Layout) {
  const struct {
    const char* name;
    TokenPacket packet;
    std::string_view token;
    // The checksum as it lies in the packet, highest byte first: 0x031A73AE becomes 03 1A 73 AE.
    std::array<std::uint8_t, 4> crc;
  } cases[] = {
      {"data", TokenPacket::data(0x031A73AE), "CRIODATA", {0x03, 0x1A, 0x73, 0xAE}},
      {"data of a zero block", TokenPacket::data(0), "CRIODATA", {0, 0, 0, 0}},
      {"info", TokenPacket::info(), "CRIOINFO", {0, 0, 0, 0}},
      {"abort", TokenPacket::abort(), "CRIOABRT", {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Bytes want = reply_of(c.token, kTokenPacketSize);
    std::copy(c.crc.begin(), c.crc.end(), want.begin() + 8);
    const ByteView got = c.packet.bytes();
    EXPECT_EQ(Bytes(got.begin(), got.end()), want) << c.name;
  }
}

// Tokens count only at the very start. "xxSRIODATA" matches none of them, so its first eight bytes
// come back as "xxSRIODA". "SRIOD" also takes the fallback, with or without zeros behind it.
TEST(TokenName, OfReplies) {
  const Bytes rdy_with_flag = ready_with_flag();
  const struct {
    const char* name;
    Bytes reply;
    std::string token;
  } cases[] = {
      {"full data reply", reply_of("SRIODATA", 64), "SRIODATA"},
      {"ready with any eighth byte", rdy_with_flag, "SRIORDY"},
      {"ready alone", bytes_of("SRIORDY"), "SRIORDY"},
      {"host token", bytes_of("CRIOABRT"), "CRIOABRT"},
      {"each player token", bytes_of("SRIOFMTD"), "SRIOFMTD"},
      {"too short for a token", bytes_of("SRIOD"), "SRIOD"},
      {"trailing zeros removed", reply_of("SRIOD", 8), "SRIOD"},
      {"late token", bytes_of("xxSRIODATA"), "xxSRIODA"},
      {"invalid first byte", Bytes{0xFF, 'A'},
       "\xEF\xBF\xBD"
       "A"},
      {"empty", {}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(token_name(c.reply), c.token) << c.name;
  }
}

// The raw part of the message keeps what the name drops: "SRIOD" followed by three zeros is named
// "SRIOD" but printed as 5352494f44000000.
TEST(ExpectToken, MatchesAndMismatches) {
  const Bytes rdy_with_flag = ready_with_flag();
  const struct {
    const char* name;
    Bytes reply;
    std::string_view expected;
    std::string_view context;
    const char* error;  // nullptr when the reply matches
  } cases[] = {
      {"data with 56 more bytes", reply_of("SRIODATA", 64), "SRIODATA", "upload block", nullptr},
      {"ready with flag byte", rdy_with_flag, "SRIORDY", "upload init", nullptr},
      {"prefix of an unknown reply", bytes_of("SRIOXYZW!"), "SRIOXYZW", "probe", nullptr},
      {"wrong token", reply_of("SRIONOFL", 64), "SRIORDY", "upload init",
       "magic mismatch: expected SRIORDY (context: upload init), got SRIONOFL (raw: "
       "5352494f4e4f464c)"},
      {"too short", bytes_of("SRIOD"), "SRIODATA", "delete done",
       "magic mismatch: expected SRIODATA (context: delete done), got SRIOD (raw: 5352494f44)"},
      {"trailing zeros", reply_of("SRIOD", 8), "SRIODATA", "upload block",
       "magic mismatch: expected SRIODATA (context: upload block), got SRIOD (raw: "
       "5352494f44000000)"},
      {"empty",
       {},
       "SRIODATA",
       "upload block",
       "magic mismatch: expected SRIODATA (context: upload block), got  (raw: )"},
      {"token two bytes late", bytes_of("xxSRIODATA"), "SRIODATA", "upload block",
       "magic mismatch: expected SRIODATA (context: upload block), got xxSRIODA (raw: "
       "78785352494f4441)"},
  };
  for (const auto& c : cases) {
    const Status status = expect_token(c.reply, c.expected, c.context);
    if (c.error == nullptr) {
      // The streamed message is evaluated only when the expectation fails, so error() is not
      // called on a status that is ok.
      EXPECT_TRUE(status.ok()) << c.name << ": " << status.error().display();
    } else {
      // ASSERT leaves the test at once, which keeps the lines below from reading the error of a
      // successful status.
      ASSERT_FALSE(status.ok()) << c.name;
      EXPECT_EQ(status.error().kind(), CoreError::Kind::Magic) << c.name;
      EXPECT_EQ(status.error().display(), c.error) << c.name;
    }
  }
}

}  // namespace
}  // namespace vexan::core
