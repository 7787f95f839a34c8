#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace vexan::webdav {

// The fixed folder names of the virtual tree.
inline constexpr std::string_view kSongsFolder = "歌曲";
inline constexpr std::string_view kPlaylistsFolder = "歌单";
inline constexpr std::string_view kInternalFolder = "内置存储";
inline constexpr std::string_view kSdCardFolder = "SD卡";
inline constexpr std::string_view kAllSongsFolder = "_全部歌曲";

// The storage folder name of a memory unit: "内置存储" for 0, "SD卡" for any other.
inline std::string_view storage_folder_name(std::uint8_t mem_unit) {
  return mem_unit == 0 ? kInternalFolder : kSdCardFolder;
}

// A place in the virtual tree. Texts are decoded path segments, never empty, never with "/".
namespace dav_path {
struct Root {};
struct SongsRoot {};
struct Storage {
  std::uint8_t mem_unit = 0;
};
struct AllSongs {};
struct SongFile {
  std::string name;
  std::uint8_t mem_unit = 0;
};
struct PlaylistsRoot {};
struct Playlist {
  std::string name;
};
struct PlaylistItem {
  std::string playlist;
  std::string song;
};
struct Unknown {};
}  // namespace dav_path

using DavPath = std::variant<dav_path::Root, dav_path::SongsRoot, dav_path::Storage,
                             dav_path::AllSongs, dav_path::SongFile, dav_path::PlaylistsRoot,
                             dav_path::Playlist, dav_path::PlaylistItem, dav_path::Unknown>;

// A "/" inside a name (sent as "%2F") stands in decoded paths as this byte, which decoded
// UTF-8 text never holds, so that a path still splits only at its real "/".
inline constexpr char kNameSlash = '\xFF';
// A stored name as it stands in a decoded path: each "/" as kNameSlash.
std::string name_in_path(std::string_view stored_name);
// A name of a decoded path as it is stored and shown: each kNameSlash as "/".
std::string stored_name_of(std::string_view path_name);

// The request path without its query, percent-escapes decoded once, read as UTF-8 with each
// ill-formed subpart replaced by U+FFFD; an escaped "/" ("%2F") becomes kNameSlash.
std::string percent_decode_path(std::string_view target);

// The place that a request target names; anything outside the tree is Unknown.
DavPath parse_dav_path(std::string_view target);

// The decoded last segment of the path (trailing "/" ignored); empty for "/".
std::string last_path_segment(std::string_view target);

// `text` without every trailing "/".
std::string_view trim_trailing_slashes(std::string_view text);

}  // namespace vexan::webdav
