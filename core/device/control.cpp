/*
 * Sends vendor control requests, either once as they are or repeated until the player accepts
 * them. The repeating form goes through the single one and judges the first byte of the reply.
 * Wire errors and bad statuses are retried alike, and the latest failure replaces the one before.
 */
#include "core/device/control.h"

#include <chrono>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "core/device/requests.h"

namespace vexan::core {
namespace {

constexpr int kCommandAttempts = 4;
constexpr std::chrono::milliseconds kCommandRetryPause{50};

}  // namespace

Result<Bytes> control_request(Transport& transport, std::uint8_t request, std::uint16_t value,
                              std::uint16_t index) {
  return transport.control_in(ControlSetup{
      .request = request, .value = value, .index = index, .length = kControlReplyLength});
}

Result<Bytes> send_command(Transport& transport, std::uint8_t request, std::uint16_t value,
                           std::uint16_t index, Sleeper& sleeper) {
  std::optional<CoreError> last_error;
  for (int attempt = 1; attempt <= kCommandAttempts; ++attempt) {
    Result<Bytes> reply = control_request(transport, request, value, index);
    if (reply.ok()) {
      const Bytes& bytes = reply.value();
      if (!bytes.empty() && bytes[0] == kStatusAccepted) return reply;
      // An empty reply is reported as status 0x00, so the text does not tell it from a real zero
      // byte.
      const std::uint8_t status = bytes.empty() ? 0x00 : bytes[0];
      last_error = CoreError::device(
          fmt::format("send_command(0x{:02x}, {}, {}): status[0]=0x{:02x} (expected 0x{:02x})",
                      request, value, index, status, kStatusAccepted));
    } else {
      last_error = std::move(reply).error();
    }
    sleeper.sleep_for(kCommandRetryPause);
  }
  // Filled by now: the loop runs at least once, and each pass that does not return sets it. That
  // needs kCommandAttempts to be 1 or more.
  return std::move(*last_error);
}

}  // namespace vexan::core
