// The player's exchanges made of plain libusb calls and nothing of vexan's own layers, for the
// benchmarks' floors (bench/minimal_client and bench/bare_page): they send the requests vexan
// sends for the same work, so that their time is the time the device itself needs.
#pragma once

#include <libusb.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vexan::bench {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

inline constexpr std::uint16_t kVendorId = 0x045A;
inline constexpr std::uint16_t kProductId = 0x5005;  // the S-Series
inline constexpr int kTokenPacketSize = 64;
inline constexpr int kMemRecordSize = 256;
inline constexpr std::size_t kFileRecordSize = 2048;
inline constexpr std::size_t kBlockSize = 16384;
inline constexpr std::uint16_t kLastSlot = 3000;

// Vendor control-IN requests.
inline constexpr std::uint8_t kFinalize = 0x60;
inline constexpr std::uint8_t kMemInfo = 0x68;
inline constexpr std::uint8_t kReadSlot = 0x69;
inline constexpr std::uint8_t kWrite = 0x6C;

inline constexpr std::uint32_t kTypeSong = 0x4D504733;  // "MPG3"

// A failure carries its one-line reason; a success, its value.
struct Error {
  std::string text;
};

template <class T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Error error) : state_(std::move(error)) {}
  bool ok() const { return std::holds_alternative<T>(state_); }
  T& value() { return std::get<T>(state_); }
  const T& value() const { return std::get<T>(state_); }
  const std::string& error() const { return std::get<Error>(state_).text; }

 private:
  std::variant<T, Error> state_;
};

struct Done {};
using Status = Result<Done>;

#define VEXAN_BENCH_TRY(expression)                            \
  do {                                                         \
    auto tried_ = (expression);                                \
    if (!tried_.ok()) return Error{std::move(tried_).error()}; \
  } while (false)

std::uint32_t read_u32_le(std::span<const std::uint8_t> bytes, std::size_t offset);
void write_u32_le(Bytes& bytes, std::size_t offset, std::uint32_t value);
double elapsed_ms(Clock::time_point since);

// A libusb session of its own, ended when the last holder lets it go.
Result<std::shared_ptr<libusb_context>> open_context();

// The open player: interface 0 claimed on the first S-Series found.
class Player {
 public:
  static Result<Player> open(std::shared_ptr<libusb_context> context);

  // One vendor control-IN request with a 12-byte reply buffer; the reply as it came.
  Result<Bytes> control(std::uint8_t request, std::uint16_t value, std::uint16_t index);
  // A request the player must accept (status byte 0x01), tried four times 50 ms apart.
  Status command(std::uint8_t request, std::uint16_t value, std::uint16_t index);
  Result<Bytes> read(int length);
  // A read that waits only `timeout_ms`: true when something came, false when nothing did.
  Result<bool> read_briefly(int length, unsigned timeout_ms);
  Status write(std::span<const std::uint8_t> data);

 private:
  struct HandleClose {
    void operator()(libusb_device_handle* handle) const;
  };
  Player(std::shared_ptr<libusb_context> context,
         std::unique_ptr<libusb_device_handle, HandleClose> handle)
      : context_(std::move(context)), handle_(std::move(handle)) {}

  // Declared first so that the handle is closed before the session ends.
  std::shared_ptr<libusb_context> context_;
  std::unique_ptr<libusb_device_handle, HandleClose> handle_;
};

// The 64-byte packet in which the host sends a token; CRIODATA carries the block's checksum
// big-endian in bytes 8..11.
Bytes token_packet(std::string_view token, std::uint32_t checksum = 0);
Status expect_token(Player& player, std::string_view token, const char* step);
// The block checksum: polynomial 0x04C11DB7 in a right-shifting register, no final xor.
std::uint32_t block_crc(std::span<const std::uint8_t> block);

// The open handshake of vexan's connection; no reply is looked at. It first drops what the
// player still has queued and leaves any exchange an earlier program left it in.
Status handshake(Player& player);

// One slot's 2048-byte file record.
Result<Bytes> read_slot(Player& player, std::uint8_t unit, std::uint16_t slot);

// Walks slots first..last of the unit as vexan does, visiting each filled slot's record, and
// stops after a run of 200 empty slots. Answers whether the walk ran through `last`.
template <class Visit>
Result<bool> walk_slots(Player& player, std::uint8_t unit, std::uint16_t first, std::uint16_t last,
                        Visit visit) {
  constexpr int kEmptySlotRunLimit = 200;
  int empty_run = 0;
  for (std::uint32_t slot = first; slot <= last; ++slot) {
    Result<Bytes> record = read_slot(player, unit, static_cast<std::uint16_t>(slot));
    VEXAN_BENCH_TRY(record);
    if (read_u32_le(record.value(), 0) == 0) {
      if (++empty_run >= kEmptySlotRunLimit) return false;
      continue;
    }
    empty_run = 0;
    visit(record.value());
  }
  return true;
}

// The unit's 256-byte memory record, as "get_storage" reads it.
Result<Bytes> read_mem_record(Player& player, std::uint8_t unit);

}  // namespace vexan::bench
