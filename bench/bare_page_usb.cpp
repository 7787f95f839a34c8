/*
 * Answers the bare page's calls with JSON texts built by hand. The bus scan takes ids from libusb
 * descriptors and names from sysfs, so it opens no device. BarePlayer works on one held player:
 * open() must succeed first, and until then the other methods return an error. Each of its methods
 * holds the mutex from start to end, so calls from several threads take turns on the device.
 */
#include "bench/bare_page_usb.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace vexan::bench {
namespace {

constexpr std::uint16_t kDiamondVendor = 0x045A;

// A text slot of the file record: its bytes up to the first zero.
std::string record_text(const Bytes& record, std::size_t offset) {
  const auto begin = record.begin() + static_cast<std::ptrdiff_t>(offset);
  // A slot is 64 bytes, and a text that fills it has no zero, so the search stops at the slot's
  // end. The record must reach 64 bytes past the offset.
  const auto end = std::find(begin, begin + 64, std::uint8_t{0});
  return std::string(begin, end);
}

// The kernel names a device's sysfs directory by its bus and port path.
std::string sysfs_directory(libusb_device* device) {
  std::array<std::uint8_t, 8> ports{};
  const int depth = libusb_get_port_numbers(device, ports.data(), static_cast<int>(ports.size()));
  const unsigned bus = libusb_get_bus_number(device);
  std::string path = "/sys/bus/usb/devices/";
  // A root hub has no port path and is named by its bus alone, such as usb1.
  if (depth <= 0) return path + "usb" + std::to_string(bus);
  path += std::to_string(bus) + "-";
  // Bus 1 with ports 2 and 4 gives 1-2.4.
  for (int i = 0; i < depth; ++i) path += (i ? "." : "") + std::to_string(ports[i]);
  return path;
}

std::string sysfs_text(const std::string& directory, const char* name) {
  std::ifstream file(directory + "/" + name, std::ios::binary);
  // An attribute that can't be read gives an empty text, not an error. Sysfs ends its values with
  // a newline, which is trimmed below.
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\0')) text.pop_back();
  return text;
}

}  // namespace

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

Result<std::string> scan_bus_json(libusb_context* context) {
  libusb_device** devices = nullptr;
  const ssize_t count = libusb_get_device_list(context, &devices);
  // On failure there is no list to free.
  if (count < 0) return Error{libusb_error_name(static_cast<int>(count))};
  std::string out = "[";
  for (ssize_t i = 0; i < count; ++i) {
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(devices[i], &descriptor) != 0) continue;
    const std::string directory = sysfs_directory(devices[i]);
    char ids[64];
    std::snprintf(ids, sizeof ids, R"("vid":"0x%04x","pid":"0x%04x","vid_num":%u,"pid_num":%u)",
                  descriptor.idVendor, descriptor.idProduct, descriptor.idVendor,
                  descriptor.idProduct);
    // The comma depends on what has been written, not on i, since a skipped device would otherwise
    // leave a leading comma.
    out += (out.size() > 1 ? ",{" : "{") + std::string(ids) +
           ",\"name\":" + json_string(sysfs_text(directory, "product")) +
           ",\"manufacturer\":" + json_string(sysfs_text(directory, "manufacturer")) +
           ",\"is_diamond\":" + (descriptor.idVendor == kDiamondVendor ? "true" : "false") + "}";
  }
  // The 1 also drops the list's reference to each device, so none may be used after this.
  libusb_free_device_list(devices, 1);
  return out + "]";
}

Status BarePlayer::open() {
  const std::lock_guard lock(mutex_);
  Result<std::shared_ptr<libusb_context>> context = open_context();
  if (!context.ok()) return Error{context.error()};
  Result<Player> player = Player::open(context.value());
  if (!player.ok()) return Error{player.error()};
  VEXAN_BENCH_TRY(handshake(player.value()));
  // Stored only once the handshake is through, so the other methods never see a half-opened
  // player.
  player_.emplace(std::move(player.value()));
  return Done{};
}

Result<std::string> BarePlayer::storage_json(std::uint8_t unit) {
  const std::lock_guard lock(mutex_);
  if (!player_) return Error{"no player open"};
  Result<Bytes> mem = read_mem_record(*player_, unit);
  VEXAN_BENCH_TRY(mem);
  const Bytes& m = mem.value();
  char json[128];
  // A unit whose size reads 0 is reported as not present.
  std::snprintf(json, sizeof json, R"({"present":%s,"size":%u,"used":%u,"free":%u})",
                read_u32_le(m, 16) != 0 ? "true" : "false", read_u32_le(m, 16), read_u32_le(m, 20),
                read_u32_le(m, 24));
  return std::string(json);
}

Result<std::string> BarePlayer::files_json(std::uint8_t unit, std::uint32_t type) {
  const std::lock_guard lock(mutex_);
  if (!player_) return Error{"no player open"};
  std::string out = "[";
  Result<bool> walked = walk_slots(*player_, unit, 1, kLastSlot, [&](const Bytes& record) {
    // Slots of another type are passed over without ending the walk.
    if (read_u32_le(record, 24) != type) return;
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, R"("file_no":%u,"size":%u,"time":%u,)",
                  read_u32_le(record, 0), read_u32_le(record, 8), read_u32_le(record, 12));
    // The unit comes from the argument, not from the record, and this piece closes the object that
    // `numbers` leaves open.
    char tail[64];
    std::snprintf(tail, sizeof tail, R"(,"bit_rate":%u,"mem_unit":%u})", read_u32_le(record, 40),
                  unit);
    out += (out.size() > 1 ? ",{" : "{") + std::string(numbers) +
           "\"name\":" + json_string(record_text(record, 192)) +
           ",\"title\":" + json_string(record_text(record, 256)) +
           ",\"artist\":" + json_string(record_text(record, 320)) +
           ",\"album\":" + json_string(record_text(record, 384)) + tail;
  });
  VEXAN_BENCH_TRY(walked);
  return out + "]";
}

Result<std::string> BarePlayer::upload_json(const std::filesystem::path& path,
                                            const BlockSent& sent) {
  // Held for the whole upload, so storage and listing calls wait. The mutex is not recursive:
  // `sent` must not call back into this object.
  const std::lock_guard lock(mutex_);
  if (!player_) return Error{"no player open"};
  Result<UploadFigures> figures = upload_new_song(*player_, path, sent);
  VEXAN_BENCH_TRY(figures);
  return upload_figures_json(figures.value());
}

}  // namespace vexan::bench
