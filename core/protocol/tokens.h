#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/bytes.h"
#include "core/result.h"

namespace vexan::core {

// The 8-byte ASCII tokens of the bulk exchanges ("SRIORDY" has 7). "CRIO" tokens go from the
// host to the player inside a TokenPacket; "SRIO" tokens open the player's 64-byte replies.
inline constexpr std::string_view kTokenCrioData = "CRIODATA";
inline constexpr std::string_view kTokenCrioInfo = "CRIOINFO";
inline constexpr std::string_view kTokenCrioAbrt = "CRIOABRT";
inline constexpr std::string_view kTokenSrioRdy = "SRIORDY";
inline constexpr std::string_view kTokenSrioData = "SRIODATA";
inline constexpr std::string_view kTokenSrioDone = "SRIODONE";
inline constexpr std::string_view kTokenSrioNofl = "SRIONOFL";
inline constexpr std::string_view kTokenSrioDels = "SRIODELS";
inline constexpr std::string_view kTokenSrioDeld = "SRIODELD";
inline constexpr std::string_view kTokenSrioFmtd = "SRIOFMTD";

// Every token packet and every player reply on the bulk endpoints is this long.
inline constexpr std::size_t kTokenPacketSize = 64;

// The 64 bytes the host writes on the bulk OUT endpoint to send a token: the token, for
// "CRIODATA" the block checksum big-endian at 8..12, zeros elsewhere.
class TokenPacket {
 public:
  // Announces one data block (or, in a download, asks for one; its checksum is then 0).
  static TokenPacket data(std::uint32_t crc);
  // Announces the file record that ends an upload or overwrite.
  static TokenPacket info();
  // Abandons a transfer.
  static TokenPacket abort();

  ByteView bytes() const { return bytes_; }
  const std::array<std::uint8_t, kTokenPacketSize>& array() const { return bytes_; }

 private:
  TokenPacket(std::string_view token, std::uint32_t crc);

  std::array<std::uint8_t, kTokenPacketSize> bytes_{};
};

// The token a reply carries: a known token by its leading bytes, else the first (up to) 8
// bytes decoded as lossy UTF-8 with trailing U+0000 removed.
std::string token_name(ByteView reply);

// Succeeds when the reply carries `expected` (by name, or as a prefix of the reply); fails
// with CoreError::Magic naming the step (`context`), the token found and its raw bytes.
Status expect_token(ByteView reply, std::string_view expected, std::string_view context);

}  // namespace vexan::core
