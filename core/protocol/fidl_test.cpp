/*
 * Checks the playlist format from both sides: lenient parsing of counts, strict refusal of foreign
 * headers, canonical output, and appending as a parse followed by a rewrite. Small helpers build
 * documents byte by byte without the serializer, so a mistake shared by the parser and the
 * serializer cannot hide. The table-driven tests name each case in the failure message, and the
 * last test sends a longer list through both directions.
 */
#include "core/protocol/fidl.h"

#include <gtest/gtest.h>

namespace vexan::core {
namespace {

// A header with the given version and count, then `tail`.
Bytes document(std::uint32_t count, const Bytes& tail = {}, std::uint8_t major = 1,
               std::uint8_t minor = 0, std::uint8_t byte8 = 0) {
  // The 12-byte header is spelled out here rather than taken from the constant, so a changed
  // header size makes the tests fail. The count is independent of the tail, which lets cases state
  // a count that disagrees with the data.
  Bytes out(12 + tail.size(), 0);
  const std::string_view magic = "FIDLST";
  std::copy(magic.begin(), magic.end(), out.begin());
  out[6] = major;
  out[7] = minor;
  out[8] = byte8;
  out[9] = static_cast<std::uint8_t>(count);
  out[10] = static_cast<std::uint8_t>(count >> 8);
  out[11] = static_cast<std::uint8_t>(count >> 16);
  std::copy(tail.begin(), tail.end(), out.begin() + 12);
  return out;
}

// Takes its argument by value, so the caller's document stays whole; the bytes must not be empty.
Bytes without_last_byte(Bytes bytes) {
  bytes.pop_back();
  return bytes;
}

// Overwrites the front in place and keeps the length: a 4-byte head changes only the magic, while
// a 6-byte one reaches the subtype as well. The head must not be longer than the document.
Bytes with_head(Bytes bytes, std::string_view head) {
  std::copy(head.begin(), head.end(), bytes.begin());
  return bytes;
}

// Two entries of six bytes: reference 0x4005 with zero flags, then reference 0x234567 with flags
// 1, 2, 3, the references stored lowest byte first.
const Bytes kTwoEntries = {0x05, 0x40, 0x00, 0x00, 0x00, 0x00, 0x67, 0x45, 0x23, 0x01, 0x02, 0x03};

TEST(Fidl, ParseAcceptsLenientDocuments) {
  const FidlEntry internal5{0x4005, {0, 0, 0}};
  const FidlEntry second{0x234567, {1, 2, 3}};
  // Three more bytes make 15, half an entry past the second one, which the parser has to leave
  // out.
  Bytes two_and_a_half = kTwoEntries;
  two_and_a_half.insert(two_and_a_half.end(), {9, 9, 9});
  const struct {
    const char* name;
    Bytes data;
    std::vector<FidlEntry> entries;
  } cases[] = {
      {"empty header", document(0), {}},
      {"count 0 ignores what follows", document(0, kTwoEntries), {}},
      {"entries", document(2, kTwoEntries), {internal5, second}},
      {"count larger than the data", document(3, two_and_a_half), {internal5, second}},
      {"count smaller than the data", document(1, kTwoEntries), {internal5}},
      {"huge count on a short file", document(0xFFFFFF, kTwoEntries), {internal5, second}},
      {"byte 8 is not read", document(1, kTwoEntries, 1, 0, 0x7F), {internal5}},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_fidl(c.data);
    // Stops the test on a failure, since the next line needs a parsed value.
    ASSERT_TRUE(parsed.ok()) << c.name << ": " << parsed.error().display();
    EXPECT_EQ(parsed.value(), c.entries) << c.name;
  }
}

// Each case breaks one header rule, and comparing the full message also shows which check refused
// it.
TEST(Fidl, ParseRejectsForeignHeaders) {
  const struct {
    const char* name;
    Bytes data;
    const char* error;
  } cases[] = {
      {"11 bytes", without_last_byte(document(0)),
       "parse_fidl: buffer too short for header (got 11, need 12)"},
      {"empty", {}, "parse_fidl: buffer too short for header (got 0, need 12)"},
      {"bad magic", with_head(document(0), "FIDX"),
       "parse_fidl: bad magic, expected FIDL, got FIDX"},
      {"mp3 data", with_head(document(0), "ID3\x04"),
       "parse_fidl: bad magic, expected FIDL, got ID3\x04"},
      {"invalid magic bytes",
       with_head(document(0),
                 "\xFF"
                 "IDL"),
       "parse_fidl: bad magic, expected FIDL, got \xEF\xBF\xBDIDL"},
      {"bad subtype", with_head(document(0), "FIDLSX"),
       "parse_fidl: bad subtype, expected ST, got SX"},
      {"version 2.0", document(0, {}, 2, 0), "parse_fidl: unsupported version 2.0, expected 1.0"},
      {"version 1.1", document(0, {}, 1, 1), "parse_fidl: unsupported version 1.1, expected 1.0"},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_fidl(c.data);
    ASSERT_FALSE(parsed.ok()) << c.name;
    EXPECT_EQ(parsed.error().kind(), CoreError::Kind::Parse) << c.name;
    EXPECT_EQ(parsed.error().display(), std::string("parse error: ") + c.error) << c.name;
  }
}

// The second reference has a fourth byte, 0x01, which must vanish so that the output equals the
// bytes of 0x234567.
TEST(Fidl, SerializeIsCanonical) {
  const struct {
    const char* name;
    std::vector<FidlEntry> entries;
    Bytes data;
  } cases[] = {
      {"empty", {}, document(0)},
      {"rio_num keeps its low 24 bits",
       {{0x4005, {0, 0, 0}}, {0x01234567, {1, 2, 3}}},
       document(2, kTwoEntries)},
  };
  for (const auto& c : cases) {
    const Bytes data = serialize_fidl(c.entries);
    EXPECT_EQ(data, c.data) << c.name;
    EXPECT_EQ(data.size(), kFidlHeaderSize + kFidlEntrySize * c.entries.size()) << c.name;
  }
}

TEST(Fidl, AppendRewritesTheWholeDocument) {
  // Reference 7 and flag bytes 1, 2, 3, as they should appear at the end of the rewritten
  // document.
  const Bytes added = {0x07, 0x00, 0x00, 0x01, 0x02, 0x03};
  const struct {
    const char* name;
    Bytes data;
    std::uint32_t rio_num;
    std::uint32_t flags;
    Bytes result;
  } cases[] = {
      {"to an empty playlist", document(0), 7, 0xFF030201, document(1, added)},
      {"extra bytes are dropped", document(1, kTwoEntries), 7, 0x00030201,
       document(2, {0x05, 0x40, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x01, 0x02, 0x03})},
      {"byte 8 becomes zero", document(0, {}, 1, 0, 0x7F), 7, 0x00030201, document(1, added)},
      {"duplicates are kept", document(1, added), 7, 0x00030201,
       document(2, {0x07, 0, 0, 1, 2, 3, 0x07, 0, 0, 1, 2, 3})},
  };
  for (const auto& c : cases) {
    const auto appended = append_fidl_entry(c.data, c.rio_num, c.flags);
    ASSERT_TRUE(appended.ok()) << c.name;
    EXPECT_EQ(appended.value(), c.result) << c.name;
  }
  // The parser's error must come through append unchanged.
  const auto refused = append_fidl_entry(with_head(document(0), "FIDX"), 7, 0);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().display(),
            "parse error: parse_fidl: bad magic, expected FIDL, got FIDX");
}

TEST(Fidl, RoundTrip) {
  std::vector<FidlEntry> entries;
  // 300 entries need two count bytes (2C 01), and the largest reference, 0x4000 + 299 * 977 =
  // 308507, still fits in 24 bits, so nothing is cut and the lists must match exactly.
  for (std::uint32_t i = 0; i < 300; ++i) {
    entries.push_back({0x4000 + i * 977, {static_cast<std::uint8_t>(i), 0, 0xFF}});
  }
  EXPECT_EQ(parse_fidl(serialize_fidl(entries)).value(), entries);
}

}  // namespace
}  // namespace vexan::core
