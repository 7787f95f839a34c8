/*
 * Builds the 64-byte packets that carry a host token and recognises the token at the head of a
 * reply. The three factories share one private constructor, which lays out token and checksum.
 * expect_token relies on token_name, which tries the known tokens before it falls back to decoded
 * text, and turns a mismatch into an error holding both the readable name and the raw hex.
 */
#include "core/protocol/tokens.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/protocol/utf8.h"

namespace vexan::core {
namespace {

constexpr std::size_t kTokenLength = 8;

constexpr std::string_view kHostTokens[] = {kTokenCrioData, kTokenCrioInfo, kTokenCrioAbrt};
constexpr std::string_view kPlayerTokens[] = {kTokenSrioData, kTokenSrioDone, kTokenSrioNofl,
                                              kTokenSrioDels, kTokenSrioDeld, kTokenSrioFmtd};

// The size is tested first because std::equal walks the whole token and would run past the end of
// a shorter reply.
bool starts_with(ByteView reply, std::string_view token) {
  return reply.size() >= token.size() &&
         std::equal(token.begin(), token.end(), reply.begin(),
                    [](char t, std::uint8_t b) { return static_cast<std::uint8_t>(t) == b; });
}

std::string hex_of(ByteView bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    out += fmt::format("{:02x}", b);
  }
  return out;
}

}  // namespace

// The copy has no bound of its own: the token must be 8 bytes long so that the checksum follows it
// directly. The remaining bytes keep the zeros of the member's initializer.
TokenPacket::TokenPacket(std::string_view token, std::uint32_t crc) {
  std::copy(token.begin(), token.end(), bytes_.begin());
  bytes_[8] = static_cast<std::uint8_t>(crc >> 24);
  bytes_[9] = static_cast<std::uint8_t>(crc >> 16);
  bytes_[10] = static_cast<std::uint8_t>(crc >> 8);
  bytes_[11] = static_cast<std::uint8_t>(crc);
}

TokenPacket TokenPacket::data(std::uint32_t crc) {
  return TokenPacket(kTokenCrioData, crc);
}

TokenPacket TokenPacket::info() {
  return TokenPacket(kTokenCrioInfo, 0);
}

TokenPacket TokenPacket::abort() {
  return TokenPacket(kTokenCrioAbrt, 0);
}

std::string token_name(ByteView reply) {
  for (const std::string_view token : kHostTokens) {
    if (starts_with(reply, token)) return std::string(token);
  }
  // The player's ready token is one byte shorter; whatever follows it is not part of it.
  if (starts_with(reply, kTokenSrioRdy)) return std::string(kTokenSrioRdy);
  for (const std::string_view token : kPlayerTokens) {
    if (starts_with(reply, token)) return std::string(token);
  }
  // The count is clamped to the reply, so five bytes give a five-byte name and an empty reply
  // gives an empty one.
  std::string name = decode_utf8_lossy(reply.first(std::min(reply.size(), kTokenLength)));
  while (!name.empty() && name.back() == '\0') {
    name.pop_back();
  }
  return name;
}

Status expect_token(ByteView reply, std::string_view expected, std::string_view context) {
  // The prefix test also accepts an expected text shorter than the name found: "SRIO" would match
  // a reply of "SRIODATA".
  const std::string name = token_name(reply);
  if (name == expected || starts_with(reply, expected)) {
    return {};
  }
  return CoreError::magic(
      fmt::format("{} (context: {})", decode_utf8_lossy(text_bytes(expected)), context),
      fmt::format("{} (raw: {})", name, hex_of(reply.first(std::min(reply.size(), kTokenLength)))));
}

}  // namespace vexan::core
