#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/bytes.h"
#include "core/result.h"

namespace vexan::core {

// A playlist file: the 12-byte header "FIDL" "ST" 1 0, a zero byte, a 24-bit entry count,
// then one 6-byte entry per song.
inline constexpr std::size_t kFidlHeaderSize = 12;
inline constexpr std::size_t kFidlEntrySize = 6;

// One entry of a playlist: a 24-bit song reference and three flag bytes, both opaque to the
// format (the playlist code gives the reference its meaning).
struct FidlEntry {
  std::uint32_t rio_num = 0;  // only the low 24 bits are stored
  std::array<std::uint8_t, 3> sflags{};

  friend bool operator==(const FidlEntry&, const FidlEntry&) = default;
};

// The entries in order. Fails with CoreError::Parse on a short header, a wrong magic or
// subtype, or a version other than 1.0; a count that disagrees with the data is no failure
// (only whole entries present, up to the count, are read).
Result<std::vector<FidlEntry>> parse_fidl(ByteView data);

// The canonical document: exactly 12 + 6 * count bytes.
Bytes serialize_fidl(std::span<const FidlEntry> entries);

// Parses `data`, adds one entry (the low three bytes of `flags`, lowest first, are its flag
// bytes) and writes the whole list back in canonical form.
Result<Bytes> append_fidl_entry(ByteView data, std::uint32_t rio_num, std::uint32_t flags);

}  // namespace vexan::core
