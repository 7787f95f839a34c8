/*
 * Fills a simulated player with files and reads its contents back as JSON. The demo songs carry
 * generated silence as their data, while songs from a folder carry the bytes of the files
 * themselves. Both go in through the player's `add_file`, whose returned number is what a playlist
 * refers to, so songs are added before the playlist that names them. The report takes its texts
 * from the stored records.
 */
#include "testing/usb/seeded_player.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "core/core_error.h"
#include "core/protocol/fidl.h"
#include "core/protocol/file_record.h"

namespace vexan::testing::usb {
namespace {

// One frame: the header of MPEG-1 Layer III, 128 kbit/s, 44100 Hz, no padding, stereo, and
// zero side information and main data, which decode to silence.
constexpr std::array<std::uint8_t, 4> kFrameHeader = {0xFF, 0xFB, 0x90, 0x64};
// 144 * 128000 / 44100 is 417.96, rounded down because the header sets no padding. A reader steps
// from header to header by this length, so another spacing would make it miss the next one.
constexpr std::size_t kFrameSize = 417;
constexpr int kFramesPerSecond = 38;  // 44100 / 1152, rounded down
constexpr std::uint32_t kBitRate128 = 128u << 7;
constexpr std::uint16_t kInternalReference = 0x4000;

SimFileInfo song(std::string title, std::string artist, std::string album, int seconds) {
  SimFileInfo info;
  // Built before the title is moved from, which leaves `title` without a dependable value.
  info.name = title + ".mp3";
  info.title = std::move(title);
  info.artist = std::move(artist);
  info.album = std::move(album);
  info.time = static_cast<std::uint32_t>(seconds);
  info.bit_rate = kBitRate128;
  info.mod_date = 1'700'000'000;
  return info;
}

}  // namespace

core::Bytes silent_mp3(int seconds) {
  // Zero or negative seconds still give one frame. Three seconds give 114 frames, 47538 bytes,
  // which play for 2.98 s.
  const std::size_t frames = static_cast<std::size_t>(std::max(1, seconds * kFramesPerSecond));
  core::Bytes data(frames * kFrameSize, 0);
  for (std::size_t f = 0; f < frames; ++f) {
    std::copy(kFrameHeader.begin(), kFrameHeader.end(), data.begin() + f * kFrameSize);
  }
  return data;
}

void seed_demo_player(SimPlayer& player) {
  const std::uint32_t morning =
      player.add_file(0, song("Morning Light", "Rio Band", "First Album", 3), silent_mp3(3));
  const std::uint32_t nocturne =
      player.add_file(0, song("夜曲", "周杰伦", "十一月的萧邦", 4), silent_mp3(4));
  player.add_file(0, song("Road Trip [320kbps]", "Rio Band", "First Album", 2), silent_mp3(2));
  // A reference is the file's number plus 0x4000: number 5 would become 0x4005.
  const std::vector<core::FidlEntry> favourites = {{.rio_num = morning + kInternalReference},
                                                   {.rio_num = nocturne + kInternalReference}};
  player.add_playlist(0, "Favourites", core::serialize_fidl(favourites));

  player.add_file(1, song("SD Song One", "Card Artist", "On The Card", 2), silent_mp3(2));
  player.add_file(1, song("卡上的歌", "歌手", "存储卡", 3), silent_mp3(3));
}

core::Status seed_from_folder(SimPlayer& player, std::uint8_t unit,
                              const std::filesystem::path& folder) {
  std::error_code error;
  std::vector<std::filesystem::path> songs;
  // A folder that cannot be opened sets `error` and gives an empty range, so the check after the
  // loop reports it.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".mp3") songs.push_back(entry.path());
  }
  if (error) return core::CoreError::io(fmt::format("{}: {}", folder.string(), error.message()));
  // Directory order is unspecified; sorting makes the order of adding repeatable.
  std::ranges::sort(songs);
  for (const auto& path : songs) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return core::CoreError::io(fmt::format("{}: cannot be read", path.string()));
    core::Bytes data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    SimFileInfo info;
    info.name = path.filename().string();
    info.title = path.stem().string();
    info.mod_date = 1'700'000'000;
    player.add_file(unit, info, std::move(data));
  }
  return {};
}

nlohmann::ordered_json player_report(const SimPlayer& player) {
  nlohmann::ordered_json units = nlohmann::ordered_json::array();
  for (std::uint8_t unit = 0; unit < 2; ++unit) {
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const SimFile& file : player.files(unit)) {
      nlohmann::ordered_json entry = {{"file_no", file.file_no}, {"slot", file.slot}};
      // A record that does not parse leaves out the type, size and texts, but the entry stays,
      // with the length of the data held.
      if (const auto record = core::parse_rio_file(file.record)) {
        entry["type"] = record->type == core::kFileTypePlaylist ? "playlist" : "song";
        entry["size"] = record->size;
        entry["name"] = record->name;
        entry["title"] = record->title;
        entry["artist"] = record->artist;
        entry["album"] = record->album;
      }
      entry["data_length"] = file.data.size();
      files.push_back(std::move(entry));
    }
    units.push_back({{"mem_unit", unit}, {"files", std::move(files)}});
  }
  return {{"units", std::move(units)},
          {"aborts", player.aborts()},
          {"checksum_errors", player.checksum_errors()}};
}

}  // namespace vexan::testing::usb
