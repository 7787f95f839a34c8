/*
 * Converts playlist documents between their bytes and a list of entries. Parsing checks the header
 * strictly but takes the entry count leniently, while serializing builds a fresh document from the
 * entries alone. Appending chains the two, so it also normalizes whatever the parser tolerated.
 * There is no shared state; each call works on its own buffers.
 */
#include "core/protocol/fidl.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/protocol/byte_order.h"
#include "core/protocol/utf8.h"

namespace vexan::core {
namespace {

constexpr std::string_view kMagic = "FIDL";
constexpr std::string_view kSubtype = "ST";
constexpr std::uint8_t kMajor = 1;
constexpr std::uint8_t kMinor = 0;
constexpr std::size_t kCountOffset = 9;
constexpr std::size_t kWidth24 = 3;
constexpr std::uint32_t kLow24 = 0xFFFFFF;

// The four-iterator form of std::equal compares lengths too, so a prefix does not count as a
// match.
bool bytes_equal(ByteView bytes, std::string_view text) {
  return std::equal(bytes.begin(), bytes.end(), text_bytes(text).begin(), text_bytes(text).end());
}

}  // namespace

Result<std::vector<FidlEntry>> parse_fidl(ByteView data) {
  // This check comes first because the fixed header offsets below are read without further bounds
  // checks.
  if (data.size() < kFidlHeaderSize) {
    return CoreError::parse(fmt::format("parse_fidl: buffer too short for header (got {}, need {})",
                                        data.size(), kFidlHeaderSize));
  }
  const ByteView magic = data.subspan(0, 4);
  if (!bytes_equal(magic, kMagic)) {
    // The foreign bytes may be invalid UTF-8, so they are decoded lossily before they go into the
    // message.
    return CoreError::parse(fmt::format("parse_fidl: bad magic, expected {}, got {}", kMagic,
                                        decode_utf8_lossy(magic)));
  }
  const ByteView subtype = data.subspan(4, 2);
  if (!bytes_equal(subtype, kSubtype)) {
    return CoreError::parse(fmt::format("parse_fidl: bad subtype, expected {}, got {}", kSubtype,
                                        decode_utf8_lossy(subtype)));
  }
  if (data[6] != kMajor || data[7] != kMinor) {
    return CoreError::parse(fmt::format("parse_fidl: unsupported version {}.{}, expected {}.{}",
                                        data[6], data[7], kMajor, kMinor));
  }
  // The count fills bytes 9 to 11; byte 8 is skipped unchecked, so a nonzero value there is
  // accepted.
  const std::size_t count = read_le(data, kCountOffset, kWidth24);
  // Only whole entries present count, so a count larger than the data cannot over-read or
  // over-allocate.
  const std::size_t present = (data.size() - kFidlHeaderSize) / kFidlEntrySize;
  std::vector<FidlEntry> entries;
  entries.reserve(std::min(count, present));
  // With a count of 3 and 15 bytes after the header, two whole entries are present and the 3 spare
  // bytes are ignored.
  for (std::size_t i = 0; i < count && i < present; ++i) {
    const std::size_t at = kFidlHeaderSize + i * kFidlEntrySize;
    FidlEntry entry;
    entry.rio_num = read_le(data, at, kWidth24);
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at + kWidth24), kWidth24,
                entry.sflags.begin());
    entries.push_back(entry);
  }
  return entries;
}

Bytes serialize_fidl(std::span<const FidlEntry> entries) {
  // The zero fill also supplies byte 8, which nothing below writes.
  Bytes out(kFidlHeaderSize + entries.size() * kFidlEntrySize, 0);
  std::copy(kMagic.begin(), kMagic.end(), out.begin());
  std::copy(kSubtype.begin(), kSubtype.end(), out.begin() + 4);
  out[6] = kMajor;
  out[7] = kMinor;
  write_le(out, kCountOffset, kWidth24, static_cast<std::uint32_t>(entries.size()) & kLow24);
  std::size_t at = kFidlHeaderSize;
  for (const FidlEntry& entry : entries) {
    // A reference wider than 24 bits loses its top byte here: 0x01234567 is stored as 67 45 23.
    write_le(out, at, kWidth24, entry.rio_num & kLow24);
    std::copy(entry.sflags.begin(), entry.sflags.end(),
              out.begin() + static_cast<std::ptrdiff_t>(at + kWidth24));
    at += kFidlEntrySize;
  }
  return out;
}

Result<Bytes> append_fidl_entry(ByteView data, std::uint32_t rio_num, std::uint32_t flags) {
  // A parse failure is returned to the caller unchanged, before anything is built.
  VEXAN_TRY_ASSIGN(std::vector<FidlEntry> entries, parse_fidl(data));
  FidlEntry entry;
  entry.rio_num = rio_num;
  // Flags of 0xFF030201 become the bytes 01 02 03; the top byte is dropped.
  entry.sflags = {static_cast<std::uint8_t>(flags), static_cast<std::uint8_t>(flags >> 8),
                  static_cast<std::uint8_t>(flags >> 16)};
  entries.push_back(entry);
  return serialize_fidl(entries);
}

}  // namespace vexan::core
