/*
 * Turns the entries of a playlist file into song records by joining them with the file listings of
 * both memory units. The playlist is downloaded and parsed first, then each unit is listed once,
 * and only then are the entries looked up, so a lookup costs no further device traffic. The
 * listings stay in vectors owned by the main function, and the maps and hits made from them only
 * point into those vectors. Entries without a usable file are logged and dropped, not treated as
 * errors.
 */
#include "core/playlist/list_playlist_songs.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/device/download.h"
#include "core/device/slots.h"
#include "core/playlist/playlist_log.h"
#include "core/protocol/fidl.h"
#include "core/protocol/file_record.h"

namespace vexan::core::playlist {
namespace {

constexpr std::uint32_t kInternalOffset = 0x4000;
constexpr std::size_t kLoggedHeadBytes = 16;

// File number to record; a number that two slots carry maps to the later slot's file.
using FileMap = std::unordered_map<std::uint32_t, const RioFile*>;

// The map holds pointers into `files`, so the vector must outlive it and keep its elements where
// they are.
FileMap map_by_file_no(const std::vector<RioFile>& files) {
  FileMap map;
  map.reserve(files.size());
  for (const RioFile& file : files) map[file.file_no] = &file;
  return map;
}

std::string file_nos(const std::vector<RioFile>& files) {
  std::vector<std::uint32_t> numbers;
  numbers.reserve(files.size());
  for (const RioFile& file : files) numbers.push_back(file.file_no);
  return fmt::format("[{}]", fmt::join(numbers, ", "));
}

// 0x4005 gives 5. A number below 0x4000 gives 0 instead of wrapping round to a huge unsigned
// value, so for 9 the lookup tries 0 and then 9.
std::uint32_t low_reading(std::uint32_t rio_num) {
  return rio_num >= kInternalOffset ? rio_num - kInternalOffset : 0;
}

struct Hit {
  const RioFile* file = nullptr;
  std::uint8_t mem_unit = 0;
};

struct Units {
  const FileMap& local;
  std::uint8_t local_unit;
  const FileMap& remote;
  std::uint8_t remote_unit;
};

// Own unit before the other, and within a unit the low reading before the number itself.
std::optional<Hit> resolve(const Units& units, std::uint32_t rio_num) {
  // For 0x4005 in a playlist on unit 1 the order is 5 and 0x4005 on unit 1, then 5 and 0x4005 on
  // unit 0. The file's type plays no part here.
  const std::uint32_t low = low_reading(rio_num);
  const std::array<std::pair<const FileMap*, std::uint8_t>, 2> maps = {
      std::pair{&units.local, units.local_unit}, std::pair{&units.remote, units.remote_unit}};
  for (const auto& [map, unit] : maps) {
    for (const std::uint32_t number : {low, rio_num}) {
      if (const auto it = map->find(number); it != map->end()) return Hit{it->second, unit};
    }
  }
  return std::nullopt;
}

}  // namespace

Result<std::vector<PlaylistSong>> list_playlist_songs(Transport& transport,
                                                      std::uint32_t playlist_file_no,
                                                      std::uint8_t mem_unit, Sleeper& sleeper) {
  const auto logger = playlist_logger();
  // Asked once, so the strings of file numbers and the entry loop are skipped when nobody would
  // see them.
  const bool info = logger->should_log(spdlog::level::info);
  VEXAN_TRY_ASSIGN(const DownloadedFile playlist,
                   download_file(transport, mem_unit, playlist_file_no, {}, sleeper));
  const Bytes& data = playlist.data;
  logger->info("list_playlist_songs: playlist file_no={}, mem_unit={}, FIDL data size={} bytes",
               playlist_file_no, mem_unit, data.size());

  Result<std::vector<FidlEntry>> parsed = parse_fidl(data);
  if (!parsed) {
    // A file shorter than 16 bytes is logged whole, as `first` must not reach past the data.
    const ByteView head = ByteView(data).first(std::min(data.size(), kLoggedHeadBytes));
    logger->warn("list_playlist_songs: FIDL parse failed: {}. First 16 bytes: [{}]",
                 parsed.error().display(), fmt::join(head, ", "));
    return std::move(parsed).error();
  }
  const std::vector<FidlEntry>& entries = *parsed;
  logger->info("list_playlist_songs: FIDL parsed, nsongs={}, entries={}", entries.size(),
               entries.size());
  if (info) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      logger->info("  entry[{}]: rio_num=0x{:06x}, file_no={}, sflags=[{}]", i, entries[i].rio_num,
                   low_reading(entries[i].rio_num), fmt::join(entries[i].sflags, ", "));
    }
  }

  VEXAN_TRY_ASSIGN(const std::vector<RioFile> files_local,
                   list_files(transport, mem_unit, sleeper));
  if (info) {
    logger->info("list_playlist_songs: files_local (mem_unit={}) count={}, file_nos={}", mem_unit,
                 files_local.size(), file_nos(files_local));
  }
  const std::uint8_t remote_unit = mem_unit == 0 ? 1 : 0;
  std::vector<RioFile> files_remote;
  if (Result<std::vector<RioFile>> listed = list_files(transport, remote_unit, sleeper); listed) {
    files_remote = std::move(listed).value();
    if (info) {
      logger->info("list_playlist_songs: files_remote (mem_unit={}) count={}, file_nos={}",
                   remote_unit, files_remote.size(), file_nos(files_remote));
    }
  } else {
    // Usually an SD card that is not inserted: its songs are left out, the rest is listed.
    logger->info(
        "list_playlist_songs: cannot list files on mem_unit={} ({}), skipping remote lookup",
        remote_unit, listed.error().display());
  }

  // Built only after `files_remote` has its final contents, because the maps point into it. If
  // that listing failed, the vector is empty and every lookup there misses.
  const FileMap local = map_by_file_no(files_local);
  const FileMap remote = map_by_file_no(files_remote);
  const Units units{local, mem_unit, remote, remote_unit};
  std::vector<PlaylistSong> songs;
  songs.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::uint32_t rio_num = entries[i].rio_num;
    const std::optional<Hit> hit = resolve(units, rio_num);
    if (!hit) {
      logger->warn(
          "list_playlist_songs: entry[{}] rio_num=0x{:06x} (file_no={} or {}) not found in either "
          "mem_unit",
          i, rio_num, low_reading(rio_num), rio_num);
      continue;
    }
    // The type is checked after the lookup has settled, so a hit that is no song drops the entry
    // and does not send the search on to the next candidate.
    if (hit->file->type != kFileTypeMpg3) {
      logger->warn("list_playlist_songs: entry[{}] file_no={} is not MP3 (type=0x{:x}), skipped", i,
                   hit->file->file_no, hit->file->type);
      continue;
    }
    PlaylistSong song = playlist_song_from_file(*hit->file);
    // The position in the playlist file, not in the result: when entry 1 is dropped, the songs
    // around it keep 0 and 2.
    song.entry_index = i;
    song.mem_unit = hit->mem_unit;
    songs.push_back(std::move(song));
  }
  logger->info("list_playlist_songs: returning {} songs", songs.size());
  return songs;
}

}  // namespace vexan::core::playlist
