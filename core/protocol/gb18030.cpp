#include "core/protocol/gb18030.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

#include "core/protocol/utf8.h"

namespace vexan::core {
namespace {

struct Gb18030Range {
  std::uint32_t pointer;
  std::uint32_t code_point;
};

#include "core/protocol/gb18030_index.inc"

constexpr char32_t kReplacement = 0xFFFD;

bool in(std::uint8_t b, std::uint8_t lo, std::uint8_t hi) {
  return b >= lo && b <= hi;
}

std::optional<char32_t> two_byte_code_point(std::uint8_t lead, std::uint8_t trail) {
  if (!in(trail, 0x40, 0x7E) && !in(trail, 0x80, 0xFE)) return std::nullopt;
  const std::uint32_t offset = trail < 0x7F ? 0x40 : 0x41;
  const std::uint32_t pointer = (lead - 0x81U) * 190U + (trail - offset);
  if (pointer >= std::size(kGb18030Index) || kGb18030Index[pointer] == 0) return std::nullopt;
  return kGb18030Index[pointer];
}

std::optional<char32_t> ranges_code_point(std::uint32_t pointer) {
  if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return std::nullopt;
  if (pointer == 7457) return 0xE7C7;
  // The last range that starts at or before the pointer.
  const auto* after = std::upper_bound(
      std::begin(kGb18030Ranges), std::end(kGb18030Ranges), pointer,
      [](std::uint32_t p, const Gb18030Range& range) { return p < range.pointer; });
  const Gb18030Range& range = *std::prev(after);
  return range.code_point + (pointer - range.pointer);
}

}  // namespace

Gb18030Text decode_gb18030(ByteView bytes) {
  Gb18030Text out;
  out.text.reserve(bytes.size() * 3 / 2);
  const auto emit = [&out](std::optional<char32_t> cp) {
    if (!cp) out.had_errors = true;
    append_utf8(out.text, cp.value_or(kReplacement));
  };
  const auto byte_at = [&bytes](std::size_t i) -> std::optional<std::uint8_t> {
    if (i < bytes.size()) return bytes[i];
    return std::nullopt;
  };

  // The standard's decoder keeps up to three pending bytes and pushes bytes back into the
  // stream after an error; reading ahead by index and resuming at the pushed-back byte is the
  // same state machine.
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::uint8_t first = bytes[pos];
    if (first < 0x80) {
      emit(first);
      pos += 1;
      continue;
    }
    if (first == 0x80) {
      emit(0x20AC);
      pos += 1;
      continue;
    }
    if (first == 0xFF) {
      emit(std::nullopt);
      pos += 1;
      continue;
    }
    const auto second = byte_at(pos + 1);
    if (!second) {  // incomplete at the end
      emit(std::nullopt);
      break;
    }
    if (!in(*second, 0x30, 0x39)) {
      const auto cp = two_byte_code_point(first, *second);
      emit(cp);
      // An ASCII trail byte after a failed lead is decoded again on its own.
      pos += (cp || *second >= 0x80) ? 2 : 1;
      continue;
    }
    const auto third = byte_at(pos + 2);
    if (!third) {
      emit(std::nullopt);
      break;
    }
    if (!in(*third, 0x81, 0xFE)) {
      // The second and third bytes go back into the stream.
      emit(std::nullopt);
      pos += 1;
      continue;
    }
    const auto fourth = byte_at(pos + 3);
    if (!fourth) {
      emit(std::nullopt);
      break;
    }
    if (!in(*fourth, 0x30, 0x39)) {
      // The second, third and fourth bytes go back into the stream.
      emit(std::nullopt);
      pos += 1;
      continue;
    }
    const std::uint32_t pointer = (first - 0x81U) * (10U * 126U * 10U) +
                                  (*second - 0x30U) * (10U * 126U) + (*third - 0x81U) * 10U +
                                  (*fourth - 0x30U);
    emit(ranges_code_point(pointer));
    pos += 4;
  }
  return out;
}

}  // namespace vexan::core
