#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/framework/song_entry.h"

namespace vexan::desktop {

// The answers of the commands, each written by its JSON writer (result_json.h) with the keys
// in the order of the fields here.

struct ConnectionStatus {
  bool connected = true;
  std::string model;
};

struct UsbDeviceInfo {
  std::string vid;  // "0x045a"
  std::string pid;
  std::uint16_t vid_num = 0;
  std::uint16_t pid_num = 0;
  std::string name;
  std::string manufacturer;
  bool is_diamond = false;
};

struct StorageInfo {
  std::uint8_t mem_unit = 0;
  bool present = false;
  std::uint64_t size = 0;
  std::uint64_t used = 0;
  std::uint64_t free = 0;
  std::string size_formatted;
};

struct TechnicalInfo {
  std::uint32_t duration = 0;
  std::uint32_t sample_rate = 0;
  std::uint32_t bit_rate = 0;  // kbps of the first frame
  std::uint8_t layer = 0;
  std::uint8_t channels = 0;
};

struct Id3Info {
  std::string title;
  std::string artist;
  std::string album;
  std::string year;
  std::string genre;
  std::string track;
  std::string composer;
};

struct SongDetail {
  SongEntry basic;
  std::optional<TechnicalInfo> technical;
  Id3Info id3;
  std::optional<std::vector<std::uint8_t>> cover_art;
  std::uint32_t mod_date = 0;
};

struct BatchUploadResult {
  std::string path;
  bool success = false;
  std::int64_t file_no = -1;
  std::string error;
};

// The payload of "upload-progress" and "download-progress".
struct TransferProgress {
  std::uint32_t transferred = 0;
  std::uint32_t total = 0;
};

// The payload of "rename-progress".
struct RenameProgress {
  std::uint64_t current = 0;
  std::uint64_t total = 0;
  std::string current_title;
  std::string phase;
};

}  // namespace vexan::desktop
