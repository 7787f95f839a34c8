// The floor for slot walks and uploads: a player client made of plain libusb calls and nothing
// of vexan's own layers, sending the requests vexan sends for the same work, so that a
// benchmark can set vexan's time beside the time the device itself needs.
//
//   minimal_client walk           handshake, then the slot walk of unit 0 and of unit 1
//   minimal_client upload FILE    handshake, then FILE uploaded to unit 0 as a new song
//
// One JSON line on stdout on success; one line on stderr and exit code 1 on any failure.
#include <libusb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr std::uint16_t kVendorId = 0x045A;
constexpr std::uint16_t kProductId = 0x5005;  // the S-Series
constexpr unsigned char kEndpointIn = 0x81;
constexpr unsigned char kEndpointOut = 0x02;
constexpr unsigned kControlTimeoutMs = 15000;
constexpr std::uint16_t kControlReplyLength = 12;
constexpr int kTokenPacketSize = 64;
constexpr int kMemRecordSize = 256;
constexpr std::size_t kFileRecordSize = 2048;
constexpr std::size_t kBlockSize = 16384;
constexpr std::size_t kTextSlotSize = 64;
constexpr int kEmptySlotRunLimit = 200;  // a walk ends after this many empty slots in a row

// Vendor control-IN requests.
constexpr std::uint8_t kFinalize = 0x60;
constexpr std::uint8_t kHandshake61 = 0x61;
constexpr std::uint8_t kHandshake63 = 0x63;
constexpr std::uint8_t kHandshake65 = 0x65;
constexpr std::uint8_t kMemInfo = 0x68;
constexpr std::uint8_t kReadSlot = 0x69;
constexpr std::uint8_t kWrite = 0x6C;
constexpr std::uint8_t kSetTime = 0x7B;

constexpr std::uint32_t kTypeSong = 0x4D504733;  // "MPG3"
constexpr std::uint32_t kBitsHostWritten = 0x110;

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
  const std::string& error() const { return std::get<Error>(state_).text; }

 private:
  std::variant<T, Error> state_;
};

struct Done {};
using Status = Result<Done>;

#define TRY(expression)                                        \
  do {                                                         \
    auto tried_ = (expression);                                \
    if (!tried_.ok()) return Error{std::move(tried_).error()}; \
  } while (false)

std::uint32_t read_u32_le(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes[offset]) |
         static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

void write_u32_le(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// ---- the link -------------------------------------------------------------------------------

struct ContextExit {
  void operator()(libusb_context* context) const { libusb_exit(context); }
};
struct HandleClose {
  void operator()(libusb_device_handle* handle) const {
    libusb_release_interface(handle, 0);
    libusb_close(handle);
  }
};

class Player {
 public:
  static Result<Player> open() {
    libusb_context* raw_context = nullptr;
    if (const int rc = libusb_init(&raw_context); rc != 0) {
      return Error{std::string("libusb_init: ") + libusb_error_name(rc)};
    }
    std::unique_ptr<libusb_context, ContextExit> context(raw_context);
    libusb_device_handle* raw_handle =
        libusb_open_device_with_vid_pid(context.get(), kVendorId, kProductId);
    if (raw_handle == nullptr) return Error{"no S-Series player (045a:5005) could be opened"};
    if (const int rc = libusb_claim_interface(raw_handle, 0); rc != 0) {
      libusb_close(raw_handle);
      return Error{std::string("claim interface 0: ") + libusb_error_name(rc)};
    }
    return Player(std::move(context),
                  std::unique_ptr<libusb_device_handle, HandleClose>(raw_handle));
  }

  // One vendor control-IN request with a 12-byte reply buffer; the reply as it came.
  Result<Bytes> control(std::uint8_t request, std::uint16_t value, std::uint16_t index) {
    Bytes reply(kControlReplyLength);
    const int got = libusb_control_transfer(handle_.get(), 0xC0, request, value, index,
                                            reply.data(), kControlReplyLength, kControlTimeoutMs);
    if (got < 0) return Error{failure("control_in", request, got)};
    reply.resize(static_cast<std::size_t>(got));
    return reply;
  }

  // A request the player must accept (status byte 0x01), tried four times 50 ms apart.
  Status command(std::uint8_t request, std::uint16_t value, std::uint16_t index) {
    std::string last;
    for (int attempt = 0; attempt < 4; ++attempt) {
      Result<Bytes> reply = control(request, value, index);
      if (reply.ok() && !reply.value().empty() && reply.value()[0] == 0x01) return Done{};
      last = reply.ok() ? failure_status(request, value, index, reply.value()) : reply.error();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return Error{last};
  }

  Result<Bytes> read(int length) {
    Bytes data(static_cast<std::size_t>(length));
    int got = 0;
    const int rc = libusb_bulk_transfer(handle_.get(), kEndpointIn, data.data(), length, &got, 0);
    if (rc != 0) return Error{std::string("bulk_in: ") + libusb_error_name(rc)};
    data.resize(static_cast<std::size_t>(got));
    return data;
  }

  // A read that waits only `timeout_ms`: true when something came, false when nothing did.
  Result<bool> read_briefly(int length, unsigned timeout_ms) {
    Bytes data(static_cast<std::size_t>(length));
    int got = 0;
    const int rc =
        libusb_bulk_transfer(handle_.get(), kEndpointIn, data.data(), length, &got, timeout_ms);
    if (rc == LIBUSB_ERROR_TIMEOUT) return got > 0;
    if (rc != 0) return Error{std::string("bulk_in: ") + libusb_error_name(rc)};
    return true;
  }

  Status write(std::span<const std::uint8_t> data) {
    int sent = 0;
    // libusb takes a mutable buffer for both directions; an OUT transfer only reads it.
    const int rc =
        libusb_bulk_transfer(handle_.get(), kEndpointOut, const_cast<std::uint8_t*>(data.data()),
                             static_cast<int>(data.size()), &sent, 0);
    if (rc != 0) return Error{std::string("bulk_out: ") + libusb_error_name(rc)};
    return Done{};
  }

 private:
  Player(std::unique_ptr<libusb_context, ContextExit> context,
         std::unique_ptr<libusb_device_handle, HandleClose> handle)
      : context_(std::move(context)), handle_(std::move(handle)) {}

  static std::string failure(const char* step, std::uint8_t request, int rc) {
    char text[64];
    std::snprintf(text, sizeof text, "%s(req=0x%02x): ", step, request);
    return text + std::string(libusb_error_name(rc));
  }
  static std::string failure_status(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                                    const Bytes& reply) {
    char text[96];
    std::snprintf(text, sizeof text, "command 0x%02x %u %u: status 0x%02x", request, value, index,
                  reply.empty() ? 0 : reply[0]);
    return text;
  }

  // Declared first so that the handle is closed before the context ends.
  std::unique_ptr<libusb_context, ContextExit> context_;
  std::unique_ptr<libusb_device_handle, HandleClose> handle_;
};

// ---- the exchanges --------------------------------------------------------------------------

// The 64-byte packet in which the host sends a token; CRIODATA carries the block's checksum
// big-endian in bytes 8..11.
Bytes token_packet(std::string_view token, std::uint32_t checksum = 0) {
  Bytes packet(kTokenPacketSize, 0);
  std::copy(token.begin(), token.end(), packet.begin());
  for (int i = 0; i < 4; ++i) packet[8 + i] = static_cast<std::uint8_t>(checksum >> (24 - 8 * i));
  return packet;
}

Status expect_token(Player& player, std::string_view token, const char* step) {
  Result<Bytes> reply = player.read(kTokenPacketSize);
  TRY(reply);
  const Bytes& bytes = reply.value();
  if (bytes.size() < token.size() || !std::equal(token.begin(), token.end(), bytes.begin())) {
    return Error{std::string(step) + ": the player did not answer " + std::string(token)};
  }
  return Done{};
}

// The block checksum: polynomial 0x04C11DB7 in a right-shifting register, no final xor.
std::uint32_t block_crc(std::span<const std::uint8_t> block) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0x04C11DB7 : c >> 1;
      entries[i] = c;
    }
    return entries;
  }();
  std::uint32_t c = 0;
  for (const std::uint8_t b : block) c = (c >> 8) ^ table[(c ^ b) & 0xFF];
  return c;
}

// The open handshake of vexan's connection; no reply is looked at. It first drops what the
// player still has queued and leaves any exchange an earlier program left it in.
Status handshake(Player& player) {
  for (int read = 0; read < 64; ++read) {
    Result<bool> dropped = player.read_briefly(16384, 100);
    TRY(dropped);
    if (!dropped.value()) break;
  }
  TRY(player.write(token_packet("CRIOABRT")));
  TRY(player.control(kFinalize, 0, 0));
  const auto seconds = static_cast<std::uint32_t>(std::max<std::time_t>(std::time(nullptr), 0));
  TRY(player.control(kSetTime, static_cast<std::uint16_t>(seconds >> 16),
                     static_cast<std::uint16_t>(seconds & 0xFFFF)));
  TRY(player.control(kHandshake61, 0, 0));
  TRY(player.control(kHandshake61, 0, 0));
  TRY(player.control(kHandshake65, 0, 0));
  for (std::uint16_t pass = 0; pass < 3; ++pass) {
    TRY(player.control(kFinalize, 0, 0));
    TRY(player.control(kHandshake63, pass, 0));
    TRY(player.read(kTokenPacketSize));
    TRY(player.read(kTokenPacketSize));
  }
  TRY(player.control(kFinalize, 0, 0));
  return Done{};
}

// One slot's 2048-byte file record.
Result<Bytes> read_slot(Player& player, std::uint8_t unit, std::uint16_t slot) {
  TRY(player.command(kReadSlot, unit, slot));
  Result<Bytes> record = player.read(static_cast<int>(kFileRecordSize));
  TRY(record);
  if (record.value().size() < kFileRecordSize) {
    return Error{"unit " + std::to_string(unit) + " slot " + std::to_string(slot) +
                 ": short file record (" + std::to_string(record.value().size()) + " bytes)"};
  }
  return std::move(record.value());
}

// Walks slots first..last of the unit as vexan does, visiting each filled slot's record, and
// stops after a run of empty slots. Answers whether the walk ran through `last`.
template <class Visit>
Result<bool> walk_slots(Player& player, std::uint8_t unit, std::uint16_t first, std::uint16_t last,
                        Visit visit) {
  int empty_run = 0;
  for (std::uint32_t slot = first; slot <= last; ++slot) {
    Result<Bytes> record = read_slot(player, unit, static_cast<std::uint16_t>(slot));
    TRY(record);
    if (read_u32_le(record.value(), 0) == 0) {
      if (++empty_run >= kEmptySlotRunLimit) return false;
      continue;
    }
    empty_run = 0;
    visit(record.value());
  }
  return true;
}

double elapsed_ms(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// ---- walk -----------------------------------------------------------------------------------

// What "list_songs" and "list_playlists" of both units send: one listing walk (slots 1..3000)
// per unit, which serves both kinds; no storage query. `files` counts every filled slot.
int walk(Player& player, std::string& out) {
  double total_ms = 0;
  std::string units;
  for (const std::uint8_t unit : {std::uint8_t{0}, std::uint8_t{1}}) {
    std::size_t files = 0;
    const Clock::time_point start = Clock::now();
    Result<bool> walked = walk_slots(player, unit, 1, 3000, [&](const Bytes&) { ++files; });
    if (!walked.ok()) {
      out = "walk of unit " + std::to_string(unit) + ": " + walked.error();
      return 1;
    }
    const double ms = elapsed_ms(start);
    total_ms += ms;
    char line[96];
    std::snprintf(line, sizeof line, R"(%s{"unit": %u, "files": %zu, "ms": %.1f})",
                  unit == 0 ? "" : ", ", unit, files, ms);
    units += line;
  }
  char line[64];
  std::snprintf(line, sizeof line, R"({"walk_ms": %.1f, "units": [)", total_ms);
  out = line + units + "]}";
  return 0;
}

// ---- upload ---------------------------------------------------------------------------------

struct Tags {
  std::string title, artist, album;
};

void append_utf8(std::string& text, std::uint32_t code) {
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | code >> 6);
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xE0 | code >> 12);
    text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | code >> 18);
    text += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A text frame's body: encodings 0 and 3 up to the first zero byte, taken as they are (vexan
// also repairs invalid UTF-8 and reads Latin-1 or GBK under encoding 0: titles only, never the
// pace); 1 and 2 as UTF-16 up to the first zero unit, unpaired surrogates as U+FFFD. Under 1 a
// byte-order mark decides the order and is dropped, as vexan does.
std::string frame_text(std::span<const std::uint8_t> body) {
  if (body.empty() || body[0] > 3) return {};
  auto text = body.subspan(1);
  std::string out;
  if (body[0] == 0 || body[0] == 3) {
    const auto end = std::find(text.begin(), text.end(), std::uint8_t{0});
    return std::string(text.begin(), end);
  }
  bool little = body[0] == 1;
  if (little && text.size() >= 2 && (text[0] == 0xFE || text[0] == 0xFF) &&
      text[1] == (text[0] ^ 0x01)) {
    little = text[0] == 0xFF;
    text = text.subspan(2);
  }
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const std::uint32_t unit = little ? text[i] | text[i + 1] << 8 : text[i] << 8 | text[i + 1];
    if (unit == 0) break;
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < text.size()) {
      const std::uint32_t low =
          little ? text[i + 2] | text[i + 3] << 8 : text[i + 2] << 8 | text[i + 3];
      if (low >= 0xDC00 && low < 0xE000) {
        append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    append_utf8(out, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
  }
  return out;
}

// The length of the leading ID3v2 tag (0 for none) and its title, artist and album, by vexan's
// rules for finding the tag and walking its frames.
std::size_t read_tag(std::span<const std::uint8_t> data, Tags& tags) {
  if (data.size() < 10 || !std::equal(data.begin(), data.begin() + 3, "ID3")) return 0;
  const std::uint64_t size = std::uint64_t{data[6] & 0x7Fu} << 21 | (data[7] & 0x7Fu) << 14 |
                             (data[8] & 0x7Fu) << 7 | (data[9] & 0x7Fu);
  if (size > 0x1000000 || 10 + size > data.size()) return 0;
  std::uint64_t p = 0;
  while (p + 10 <= size) {
    const auto header = data.subspan(10 + p, 10);
    if (std::all_of(header.begin(), header.begin() + 4, [](std::uint8_t b) { return b == 0; })) {
      break;
    }
    const std::uint64_t body_size =
        std::uint64_t{header[4]} << 24 | header[5] << 16 | header[6] << 8 | header[7];
    const std::uint64_t next = p + 10 + body_size;
    if (next > size) break;
    const std::string id(header.begin(), header.begin() + 4);
    const auto body = data.subspan(10 + p + 10, body_size);
    if (id == "TIT2") tags.title = frame_text(body);
    if (id == "TPE1") tags.artist = frame_text(body);
    if (id == "TALB") tags.album = frame_text(body);
    p = next;
  }
  return static_cast<std::size_t>(10 + size);
}

// A text cut to the 64 bytes of its slot at a character boundary.
void write_text(Bytes& record, std::size_t offset, const std::string& text) {
  std::size_t length = std::min(text.size(), kTextSlotSize);
  if (length < text.size()) {
    while (length > 0 && (static_cast<std::uint8_t>(text[length]) & 0xC0) == 0x80) --length;
  }
  std::copy_n(text.begin(), length, record.begin() + static_cast<std::ptrdiff_t>(offset));
}

struct Upload {
  Bytes record;  // the 2048-byte file record sent after the data
  std::uint32_t size = 0;
  std::uint32_t mod_date = 0;
};

// The record vexan's "upload_song" builds with no title option set: "D:\" and the file name,
// the tag's title (else the name's stem), artist and album, the audio size and the time now.
Upload upload_record(const std::filesystem::path& path, std::size_t audio_size, const Tags& tags) {
  Upload upload;
  upload.size = static_cast<std::uint32_t>(audio_size);
  upload.mod_date = static_cast<std::uint32_t>(std::max<std::time_t>(std::time(nullptr), 0));
  const std::string name = path.filename().string();
  const std::string stem = path.stem().string();
  upload.record.assign(kFileRecordSize, 0);
  write_u32_le(upload.record, 8, upload.size);
  write_u32_le(upload.record, 16, upload.mod_date);
  write_u32_le(upload.record, 20, kBitsHostWritten);
  write_u32_le(upload.record, 24, kTypeSong);
  write_text(upload.record, 192, "D:\\" + name);
  write_text(upload.record, 256, tags.title.empty() ? stem : tags.title);
  write_text(upload.record, 320, tags.artist);
  write_text(upload.record, 384, tags.album);
  return upload;
}

// The room check: a free file slot on unit 0, the last slot read first and the others only when
// it is taken, as vexan looks for one.
Status check_room(Player& player) {
  Result<Bytes> last = read_slot(player, 0, 3000);
  TRY(last);
  if (read_u32_le(last.value(), 0) == 0) return Done{};
  for (std::uint16_t slot = 1; slot < 3000; ++slot) {
    Result<Bytes> record = read_slot(player, 0, slot);
    TRY(record);
    if (read_u32_le(record.value(), 0) == 0) return Done{};
  }
  return Error{"unit 0 has no free file slot"};
}

// The free-space check: the memory record of unit 0 must show the unit and room for the audio
// and one file record.
Status check_space(Player& player, std::size_t audio_size) {
  TRY(player.command(kMemInfo, 0, 0));
  Result<Bytes> mem = player.read(kMemRecordSize);
  TRY(mem);
  if (mem.value().size() < static_cast<std::size_t>(kMemRecordSize)) {
    return Error{"short memory record"};
  }
  if (read_u32_le(mem.value(), 16) == 0) return Error{"unit 0 is not present"};
  if (audio_size + kFileRecordSize > read_u32_le(mem.value(), 24)) {
    return Error{"not enough free space on unit 0"};
  }
  return Done{};
}

// The write request, the blocks each announced with its checksum and acknowledged, the record
// and the closing request.
Status write_file(Player& player, std::span<const std::uint8_t> audio, const Bytes& record) {
  TRY(player.command(kWrite, 0, 0));
  TRY(expect_token(player, "SRIORDY", "upload init"));
  TRY(expect_token(player, "SRIODATA", "upload ready"));
  std::array<std::uint8_t, kBlockSize> padded{};
  for (std::size_t offset = 0; offset < audio.size(); offset += kBlockSize) {
    std::span<const std::uint8_t> block =
        audio.subspan(offset, std::min(kBlockSize, audio.size() - offset));
    if (block.size() < kBlockSize) {
      std::copy(block.begin(), block.end(), padded.begin());
      block = padded;
    }
    TRY(player.write(token_packet("CRIODATA", block_crc(block))));
    TRY(player.write(block));
    TRY(expect_token(player, "SRIODATA", "upload block"));
  }
  TRY(player.write(token_packet("CRIOINFO")));
  TRY(player.write(record));
  TRY(player.read(kTokenPacketSize));  // the answer to the record is not looked at
  TRY(player.command(kFinalize, 0, 0));
  return Done{};
}

// The search for the number the player gave the new song: slots 0..2999 (and 3000 when the
// walk found no match and no end), by size, type and time, as vexan looks for it.
Status find_new_file(Player& player, const Upload& upload) {
  std::uint32_t exact = 0;
  std::uint32_t fuzzy = 0;
  const auto consider = [&](const Bytes& record) {
    if (read_u32_le(record, 8) != upload.size || read_u32_le(record, 24) != kTypeSong) return;
    const std::uint32_t file_no = read_u32_le(record, 0);
    if (read_u32_le(record, 16) == upload.mod_date) {
      exact = std::max(exact, file_no);
    } else if (exact == 0) {
      fuzzy = std::max(fuzzy, file_no);
    }
  };
  Result<bool> ran_through = walk_slots(player, 0, 0, 2999, consider);
  TRY(ran_through);
  if (ran_through.value() && exact == 0 && fuzzy == 0)
    TRY(walk_slots(player, 0, 3000, 3000, consider));
  if (exact == 0 && fuzzy == 0) return Error{"the uploaded song was not found on unit 0"};
  return Done{};
}

// The whole file; one that could not be described by the player's 32-bit sizes is refused
// before it is read.
Result<Bytes> read_whole(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return Error{"not a file: " + path.string()};
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return Error{"cannot read " + path.string() + ": " + error.message()};
  if (size > 0xFFFFFFFFu - kFileRecordSize)
    return Error{"too large for the player: " + path.string()};
  std::ifstream file(path, std::ios::binary);
  if (!file) return Error{"cannot open " + path.string()};
  Bytes data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return Error{"cannot read " + path.string()};
  return data;
}

// What vexan's "upload_song" of the file to unit 0 sends, timed from the first request to the
// player's last answer. vexan also reads the file and builds the record inside the command;
// here that is done before the clock starts, as neither is the device's pace. Only the bytes
// after the ID3v2 tag are sent, as vexan sends them.
int upload(Player& player, const std::filesystem::path& path, std::string& out) {
  Result<Bytes> data = read_whole(path);
  if (!data.ok()) {
    out = data.error();
    return 1;
  }
  Tags tags;
  const std::size_t tag_size = read_tag(data.value(), tags);
  const auto audio = std::span<const std::uint8_t>(data.value()).subspan(tag_size);
  const Upload record = upload_record(path, audio.size(), tags);

  const Clock::time_point start = Clock::now();
  Status sent = check_room(player);
  if (sent.ok()) sent = check_space(player, audio.size());
  if (sent.ok()) {
    sent = write_file(player, audio, record.record);
    if (sent.ok()) sent = find_new_file(player, record);
    // A transfer that went wrong is abandoned, as vexan does, so the player leaves it.
    if (!sent.ok()) (void)player.write(token_packet("CRIOABRT"));
  }
  const double ms = elapsed_ms(start);
  if (!sent.ok()) {
    out = "upload: " + sent.error();
    return 1;
  }
  char line[96];
  std::snprintf(line, sizeof line, R"({"upload_ms": %.1f, "bytes": %zu})", ms, audio.size());
  out = line;
  return 0;
}

int usage() {
  std::fputs("usage: minimal_client walk | minimal_client upload FILE.mp3\n", stderr);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const bool walking = args.size() == 1 && args[0] == "walk";
  const bool uploading = args.size() == 2 && args[0] == "upload";
  if (!walking && !uploading) return usage();

  Result<Player> player = Player::open();
  if (!player.ok()) {
    std::fprintf(stderr, "minimal_client: %s\n", player.error().c_str());
    return 1;
  }
  if (Status shaken = handshake(player.value()); !shaken.ok()) {
    std::fprintf(stderr, "minimal_client: handshake: %s\n", shaken.error().c_str());
    return 1;
  }
  std::string out;
  const int code = walking ? walk(player.value(), out)
                           : upload(player.value(), std::filesystem::path(args[1]), out);
  std::fprintf(code == 0 ? stdout : stderr, "%s%s\n",
               code == 0 ? "" : "minimal_client: ", out.c_str());
  return code;
}
