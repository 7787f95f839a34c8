// What the bare page's native side does over plain libusb: the connect screen's device scan,
// and the songs and upload pages' player (open, storage, listings, an upload), answered as JSON
// texts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "bench/plain_player.h"
#include "bench/plain_upload.h"

namespace vexan::bench {

// Every attached device as the connect screen's scan lists it: ids, product and manufacturer
// (from sysfs, where the kernel keeps them), whether it is a Diamond device.
Result<std::string> scan_bus_json(libusb_context* context);

// The player the songs page lists, one call at a time.
class BarePlayer {
 public:
  // Opens the session and the player and runs the handshake.
  Status open();
  // The unit's memory record as {"present","size","used","free"}.
  Result<std::string> storage_json(std::uint8_t unit);
  // The unit's files of one type (songs or playlists) in slot order, as the listing commands
  // answer them.
  Result<std::string> files_json(std::uint8_t unit, std::uint32_t type);
  // The file uploaded to unit 0 as a new song, `sent` told after each block; its figures.
  Result<std::string> upload_json(const std::filesystem::path& path, const BlockSent& sent);

 private:
  std::mutex mutex_;
  std::optional<Player> player_;
};

inline constexpr std::uint32_t kTypePlaylist = 0x504C5320;  // "PLS "

// A JSON string literal of `text` (UTF-8 passed through, controls escaped).
std::string json_string(std::string_view text);

}  // namespace vexan::bench
