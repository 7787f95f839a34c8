#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/bytes.h"

namespace vexan::core {

// A text slot of a record holds up to this many bytes; shorter texts end at a zero byte.
inline constexpr std::size_t kTextSlotSize = 64;

// The one decoding rule for the texts the player stores in a file record (name, title,
// artist, album): UTF-8, UTF-8 or GBK that was stored as the UTF-8 form of its bytes, GBK,
// and Latin-1 as the last resort. Never fails.
std::string decode_device_string(ByteView record, std::size_t offset);

// The bytes of the 64-byte slot at `offset` up to its first zero, as the player stored them;
// empty when the offset lies outside the record.
ByteView stored_text(ByteView record, std::size_t offset);

// A memory record text: up to the first zero byte (at most 64 bytes) as lossy UTF-8.
std::string read_record_cstr(ByteView record, std::size_t offset);

// Fills the 64-byte slot at `offset` with the longest prefix of `text` that fits and ends on
// a whole UTF-8 character, zeros after it. A cut inside a character would leave the slot
// invalid UTF-8, and the reader would then take the whole text for GBK.
void write_text_slot(std::span<std::uint8_t> record, std::size_t offset, std::string_view text);

}  // namespace vexan::core
