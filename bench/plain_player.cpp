/*
 * Carries the benchmark's exchanges with the player over libusb: control requests on endpoint 0
 * and bulk packets on one endpoint each way. A session from open_context goes into Player::open,
 * and the resulting Player owns the claimed handle that the free functions work through. handshake
 * is written to run first, clearing leftovers before the slot and memory reads. Those reads pair a
 * command, which must be accepted, with one bulk read of the answer. Failures travel back as
 * one-line texts in Result, and no exceptions are thrown here for USB errors.
 */
#include "bench/plain_player.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <thread>

namespace vexan::bench {
namespace {

constexpr unsigned char kEndpointIn = 0x81;
constexpr unsigned char kEndpointOut = 0x02;
constexpr unsigned kControlTimeoutMs = 15000;
constexpr std::uint16_t kControlReplyLength = 12;

// Handshake requests.
constexpr std::uint8_t kHandshake61 = 0x61;
constexpr std::uint8_t kHandshake63 = 0x63;
constexpr std::uint8_t kHandshake65 = 0x65;
constexpr std::uint8_t kSetTime = 0x7B;

std::string failure(const char* step, std::uint8_t request, int rc) {
  char text[64];
  std::snprintf(text, sizeof text, "%s(req=0x%02x): ", step, request);
  return text + std::string(libusb_error_name(rc));
}

// Describes a reply that arrived but was not an acceptance; an empty reply is shown as status
// 0x00.
std::string failure_status(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                           const Bytes& reply) {
  char text[96];
  std::snprintf(text, sizeof text, "command 0x%02x %u %u: status 0x%02x", request, value, index,
                reply.empty() ? 0 : reply[0]);
  return text;
}

}  // namespace

// The caller must make sure that offset + 4 bytes exist, as nothing is checked here. Each byte is
// widened before its shift, so a top byte of 0x80 or more never reaches the sign bit of an int.
std::uint32_t read_u32_le(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes[offset]) |
         static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

// Overwrites four bytes that must already exist; 0x4D504733 is stored as 33 47 50 4D.
void write_u32_le(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

double elapsed_ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

Result<std::shared_ptr<libusb_context>> open_context() {
  libusb_context* context = nullptr;
  if (const int rc = libusb_init(&context); rc != 0) {
    return Error{std::string("libusb_init: ") + libusb_error_name(rc)};
  }
  return std::shared_ptr<libusb_context>(context, libusb_exit);
}

// Runs only for handles whose interface was claimed, and gives the interface back while the handle
// is still open.
void Player::HandleClose::operator()(libusb_device_handle* handle) const {
  libusb_release_interface(handle, 0);
  libusb_close(handle);
}

Result<Player> Player::open(std::shared_ptr<libusb_context> context) {
  libusb_device_handle* raw_handle =
      libusb_open_device_with_vid_pid(context.get(), kVendorId, kProductId);
  if (raw_handle == nullptr) return Error{"no S-Series player (045a:5005) could be opened"};
  if (const int rc = libusb_claim_interface(raw_handle, 0); rc != 0) {
    // Closed by hand because HandleClose would also release interface 0, which was never claimed
    // on this path.
    libusb_close(raw_handle);
    return Error{std::string("claim interface 0: ") + libusb_error_name(rc)};
  }
  return Player(std::move(context), std::unique_ptr<libusb_device_handle, HandleClose>(raw_handle));
}

Result<Bytes> Player::control(std::uint8_t request, std::uint16_t value, std::uint16_t index) {
  Bytes reply(kControlReplyLength);
  // 0xC0 marks a device-to-host vendor request addressed to the device itself. A non-negative
  // result is the number of bytes received, so the reply may be shorter than the buffer or even
  // empty.
  const int got = libusb_control_transfer(handle_.get(), 0xC0, request, value, index, reply.data(),
                                          kControlReplyLength, kControlTimeoutMs);
  if (got < 0) return Error{failure("control_in", request, got)};
  reply.resize(static_cast<std::size_t>(got));
  return reply;
}

Status Player::command(std::uint8_t request, std::uint16_t value, std::uint16_t index) {
  std::string last;
  for (int attempt = 0; attempt < 4; ++attempt) {
    Result<Bytes> reply = control(request, value, index);
    // The emptiness test must come before the first byte is read. A failed transfer and a refused
    // status are both retried, and the error returned is that of the last attempt.
    if (reply.ok() && !reply.value().empty() && reply.value()[0] == 0x01) return Done{};
    last = reply.ok() ? failure_status(request, value, index, reply.value()) : reply.error();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return Error{last};
}

Result<Bytes> Player::read(int length) {
  Bytes data(static_cast<std::size_t>(length));
  int got = 0;
  // A timeout of 0 makes libusb wait without limit, so call this only when the player owes an
  // answer. A shorter packet is still a success, and callers check the size.
  const int rc = libusb_bulk_transfer(handle_.get(), kEndpointIn, data.data(), length, &got, 0);
  if (rc != 0) return Error{std::string("bulk_in: ") + libusb_error_name(rc)};
  data.resize(static_cast<std::size_t>(got));
  return data;
}

Result<bool> Player::read_briefly(int length, unsigned timeout_ms) {
  Bytes data(static_cast<std::size_t>(length));
  int got = 0;
  const int rc =
      libusb_bulk_transfer(handle_.get(), kEndpointIn, data.data(), length, &got, timeout_ms);
  // A bulk transfer can time out after part of the data has arrived; that still counts as
  // something received.
  if (rc == LIBUSB_ERROR_TIMEOUT) return got > 0;
  if (rc != 0) return Error{std::string("bulk_in: ") + libusb_error_name(rc)};
  return true;
}

Status Player::write(std::span<const std::uint8_t> data) {
  int sent = 0;
  // libusb takes a mutable buffer for both directions; an OUT transfer only reads it.
  const int rc =
      libusb_bulk_transfer(handle_.get(), kEndpointOut, const_cast<std::uint8_t*>(data.data()),
                           static_cast<int>(data.size()), &sent, 0);
  if (rc != 0) return Error{std::string("bulk_out: ") + libusb_error_name(rc)};
  return Done{};
}

Bytes token_packet(std::string_view token, std::uint32_t checksum) {
  Bytes packet(kTokenPacketSize, 0);
  std::copy(token.begin(), token.end(), packet.begin());
  for (int i = 0; i < 4; ++i) packet[8 + i] = static_cast<std::uint8_t>(checksum >> (24 - 8 * i));
  return packet;
}

Status expect_token(Player& player, std::string_view token, const char* step) {
  Result<Bytes> reply = player.read(kTokenPacketSize);
  VEXAN_BENCH_TRY(reply);
  const Bytes& bytes = reply.value();
  // Only the leading bytes are compared, so whatever follows the token in the packet is ignored.
  // The size test keeps the comparison inside a short reply.
  if (bytes.size() < token.size() || !std::equal(token.begin(), token.end(), bytes.begin())) {
    return Error{std::string(step) + ": the player did not answer " + std::string(token)};
  }
  return Done{};
}

std::uint32_t block_crc(std::span<const std::uint8_t> block) {
  // Built once, on the first call, and reused for later blocks. Entry 0x80 shows the rule: seven
  // plain shifts bring it to 1, and the eighth drops that bit and leaves 0x04C11DB7.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0x04C11DB7 : c >> 1;
      entries[i] = c;
    }
    return entries;
  }();
  // Starting from zero means leading zero bytes leave the register unchanged, and a block of zeros
  // gives 0.
  std::uint32_t c = 0;
  for (const std::uint8_t b : block) c = (c >> 8) ^ table[(c ^ b) & 0xFF];
  return c;
}

Status handshake(Player& player) {
  // Reads until the player stays quiet for 100 ms. The cap of 64 reads, 1 MiB at most, keeps a
  // player that never stops sending from holding the loop.
  for (int read = 0; read < 64; ++read) {
    Result<bool> dropped = player.read_briefly(16384, 100);
    VEXAN_BENCH_TRY(dropped);
    if (!dropped.value()) break;
  }
  VEXAN_BENCH_TRY(player.write(token_packet("CRIOABRT")));
  VEXAN_BENCH_TRY(player.control(kFinalize, 0, 0));
  // A clock that fails returns -1, which becomes 0 here. The seconds then travel as two halves:
  // 0x66554433 goes out as value 0x6655 and index 0x4433.
  const auto seconds = static_cast<std::uint32_t>(std::max<std::time_t>(std::time(nullptr), 0));
  VEXAN_BENCH_TRY(player.control(kSetTime, static_cast<std::uint16_t>(seconds >> 16),
                                 static_cast<std::uint16_t>(seconds & 0xFFFF)));
  VEXAN_BENCH_TRY(player.control(kHandshake61, 0, 0));
  VEXAN_BENCH_TRY(player.control(kHandshake61, 0, 0));
  VEXAN_BENCH_TRY(player.control(kHandshake65, 0, 0));
  // Both bulk packets of a pass are taken before the next request, so neither is left queued to be
  // mistaken for a later answer. Their contents and sizes are not checked, but a transfer error
  // ends the handshake.
  for (std::uint16_t pass = 0; pass < 3; ++pass) {
    VEXAN_BENCH_TRY(player.control(kFinalize, 0, 0));
    VEXAN_BENCH_TRY(player.control(kHandshake63, pass, 0));
    VEXAN_BENCH_TRY(player.read(kTokenPacketSize));
    VEXAN_BENCH_TRY(player.read(kTokenPacketSize));
  }
  VEXAN_BENCH_TRY(player.control(kFinalize, 0, 0));
  return Done{};
}

Result<Bytes> read_slot(Player& player, std::uint8_t unit, std::uint16_t slot) {
  // The bulk read has no time limit, so it is started only once the player has accepted the
  // request.
  VEXAN_BENCH_TRY(player.command(kReadSlot, unit, slot));
  Result<Bytes> record = player.read(static_cast<int>(kFileRecordSize));
  VEXAN_BENCH_TRY(record);
  // Refusing a short record lets callers read fields at fixed offsets without checking the size
  // again.
  if (record.value().size() < kFileRecordSize) {
    return Error{"unit " + std::to_string(unit) + " slot " + std::to_string(slot) +
                 ": short file record (" + std::to_string(record.value().size()) + " bytes)"};
  }
  // value() returns a reference, so without the move the record would be copied.
  return std::move(record.value());
}

Result<Bytes> read_mem_record(Player& player, std::uint8_t unit) {
  VEXAN_BENCH_TRY(player.command(kMemInfo, unit, 0));
  Result<Bytes> mem = player.read(kMemRecordSize);
  VEXAN_BENCH_TRY(mem);
  // As with file records, a full-size result is what makes the callers' fixed offsets valid.
  if (mem.value().size() < static_cast<std::size_t>(kMemRecordSize)) {
    return Error{"unit " + std::to_string(unit) + ": short memory record"};
  }
  return std::move(mem.value());
}

}  // namespace vexan::bench
