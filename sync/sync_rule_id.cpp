/*
 * Makes version-4 UUID text from 16 random bytes, fixing the version and variant bits before
 * printing them as hex.
 */
#include "sync/sync_rule_id.h"

#include <sys/random.h>

#include <cerrno>
#include <random>

#include <fmt/format.h>

namespace vexan::sync {
namespace {

std::array<std::uint8_t, 16> random_bytes() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // One call may fill only part of the buffer, so the next continues after the bytes already
    // there.
    const ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    filled += static_cast<std::size_t>(n);
  }
  if (filled < bytes.size()) {
    // Kernels without getrandom: random_device reads the same source through /dev/urandom.
    std::random_device device;
    // Every byte is drawn again, including those already filled.
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(device());
  }
  return bytes;
}

}  // namespace

std::string uuid_v4_text(std::array<std::uint8_t, 16> bytes) {
  // Keeps the low four bits and sets the high four to 4: 0xFF becomes 0x4F.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Dashes before these bytes split the 32 digits into 8-4-4-4-12.
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text += fmt::format("{:02x}", bytes[i]);
  }
  return text;
}

std::string new_rule_id() {
  return uuid_v4_text(random_bytes());
}

}  // namespace vexan::sync
