/*
 * Turns the recorded wire calls of a simulated player into short text lines, so that a test can
 * compare a whole exchange at once. `wire_summary` keeps the order of the log and hands each event
 * to `describe`, which picks the wording by kind and then adds how the call ended. Bulk writes go
 * through a helper of their own, since their first bytes may hold a token.
 */
#include "testing/wire_summary.h"

#include <algorithm>

#include <fmt/format.h>

namespace vexan::testing {
namespace {

std::string describe_bulk_out(const Bytes& data) {
  // The size is tested first, so the four-byte comparison cannot read past the end of a shorter
  // write.
  const bool token_packet = data.size() == 64 && std::equal(data.begin(), data.begin() + 4, "CRIO");
  if (!token_packet) return fmt::format("bulk_out {}", data.size());
  const std::string token(data.begin(), data.begin() + 8);
  if (token != "CRIODATA") return "bulk_out " + token;
  // The checksum is big-endian: bytes 03 1a 73 ae give 031a73ae. The bytes are widened before they
  // are shifted, as a first byte of 0x80 or more would not fit a signed int.
  const std::uint32_t crc = static_cast<std::uint32_t>(data[8]) << 24 |
                            static_cast<std::uint32_t>(data[9]) << 16 |
                            static_cast<std::uint32_t>(data[10]) << 8 | data[11];
  return fmt::format("bulk_out CRIODATA {:08x}", crc);
}

}  // namespace

std::string describe(const WireEvent& event) {
  std::string line;
  switch (event.kind) {
    case WireEvent::Kind::ControlIn:
      line = fmt::format("control_in 0x{:02x} {} {}", event.setup.request, event.setup.value,
                         event.setup.index);
      break;
    case WireEvent::Kind::ControlOut:
      line = fmt::format("control_out 0x{:02x} {} {}", event.setup.request, event.setup.value,
                         event.setup.index);
      break;
    case WireEvent::Kind::BulkIn:
      line = fmt::format("bulk_in {}", event.requested);
      break;
    case WireEvent::Kind::BulkOut:
      line = describe_bulk_out(event.data);
      break;
    case WireEvent::Kind::Reset:
      line = "reset";
      break;
  }
  // Both endings can apply, in this order: "bulk_in 64 nothing failed".
  if (event.timed_out) line += " nothing";
  if (event.failed) line += " failed";
  return line;
}

std::vector<std::string> wire_summary(const std::vector<WireEvent>& log) {
  std::vector<std::string> lines;
  lines.reserve(log.size());
  for (const WireEvent& event : log) lines.push_back(describe(event));
  return lines;
}

std::optional<Bytes> last_bulk_out(const std::vector<WireEvent>& log) {
  for (auto it = log.rbegin(); it != log.rend(); ++it) {
    if (it->kind == WireEvent::Kind::BulkOut) return it->data;
  }
  return std::nullopt;
}

void repeat(std::vector<std::string>& lines, const std::vector<std::string>& group,
            std::size_t count) {
  // `group` must not be `lines` itself, since inserting can move the very elements being copied.
  for (std::size_t i = 0; i < count; ++i) lines.insert(lines.end(), group.begin(), group.end());
}

}  // namespace vexan::testing
