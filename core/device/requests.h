#pragma once

#include <cstddef>
#include <cstdint>

namespace vexan::core {

// The vendor control requests the host sends; every one is a control IN request.
inline constexpr std::uint8_t OP_RIO_FINALIZE = 0x60;
inline constexpr std::uint8_t OP_RIO_MEMINFO = 0x68;
inline constexpr std::uint8_t OP_RIO_FILEI = 0x69;
inline constexpr std::uint8_t OP_RIO_WRITE = 0x6C;
inline constexpr std::uint8_t OP_RIO_READ = 0x70;
inline constexpr std::uint8_t OP_RIO_DELETE = 0x78;
inline constexpr std::uint8_t OP_RIO_SETTIME = 0x7B;
inline constexpr std::uint8_t OP_RIO_OVWRT = 0x88;
// Sent only by the open handshake; the host gives them no meaning of its own.
inline constexpr std::uint8_t OP_HANDSHAKE_61 = 0x61;
inline constexpr std::uint8_t OP_HANDSHAKE_63 = 0x63;
inline constexpr std::uint8_t OP_HANDSHAKE_65 = 0x65;

// Every control reply is read into a buffer of this length.
inline constexpr std::uint16_t kControlReplyLength = 12;
// Byte 0 of a control reply when the player accepted the request.
inline constexpr std::uint8_t kStatusAccepted = 0x01;

}  // namespace vexan::core
