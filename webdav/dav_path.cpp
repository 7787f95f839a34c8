/*
 * Turns a request target into a typed place in the virtual tree. The target loses its query, is
 * percent-decoded, trimmed of trailing slashes and split at "/"; the number of segments and the
 * fixed folder names then choose the variant. Escaped slashes travel through these steps as
 * kNameSlash, and stored_name_of turns them back into "/".
 */
#include "webdav/dav_path.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/protocol/utf8.h"

namespace vexan::webdav {
namespace {

// Returns -1 for a character that is no hex digit, which lets the decoder keep malformed escapes
// as plain text.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Empty pieces are dropped, so "//a//b" gives "a" and "b".
std::vector<std::string> split_segments(std::string_view path) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    if (end > start) pieces.emplace_back(path.substr(start, end - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return pieces;
}

// The match is exact, including case. Unit 0 is a valid result, so callers must test for presence,
// not for a nonzero value.
std::optional<std::uint8_t> storage_unit(std::string_view folder) {
  if (folder == kInternalFolder) return 0;
  if (folder == kSdCardFolder) return 1;
  return std::nullopt;
}

}  // namespace

std::string name_in_path(std::string_view stored_name) {
  std::string out(stored_name);
  std::replace(out.begin(), out.end(), '/', kNameSlash);
  return out;
}

std::string stored_name_of(std::string_view path_name) {
  std::string out(path_name);
  std::replace(out.begin(), out.end(), kNameSlash, '/');
  return out;
}

std::string percent_decode_path(std::string_view target) {
  // The query is cut before decoding, so an escaped "%3F" stays in the name as "?".
  const std::string_view path = target.substr(0, target.find('?'));
  // Each piece between escaped slashes is decoded on its own, so that the marker that joins
  // them is never read as part of a character.
  std::string decoded;
  std::string bytes;
  bytes.reserve(path.size());
  const auto flush = [&] {
    decoded += core::decode_utf8_lossy(core::text_bytes(bytes));
    bytes.clear();
  };
  for (std::size_t i = 0; i < path.size(); ++i) {
    // Both digits must lie inside the path; "50%" and "%4" therefore keep their percent sign.
    if (path[i] == '%' && i + 2 < path.size()) {
      const int high = hex_value(path[i + 1]);
      const int low = hex_value(path[i + 2]);
      if (high >= 0 && low >= 0) {
        const char byte = static_cast<char>(high * 16 + low);
        // Together with the loop's own step this skips the whole escape, so "%2541" becomes "%41"
        // and is not decoded again.
        i += 2;
        if (byte == '/') {
          // The marker goes straight into the output, since the UTF-8 decoder would replace byte
          // 0xFF. A sent "%FF" does pass through the decoder and so cannot pose as the marker.
          flush();
          decoded.push_back(kNameSlash);
        } else {
          bytes.push_back(byte);
        }
        continue;
      }
    }
    bytes.push_back(path[i]);
  }
  flush();
  return decoded;
}

std::string_view trim_trailing_slashes(std::string_view text) {
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  return text;
}

DavPath parse_dav_path(std::string_view target) {
  using namespace dav_path;
  const std::string decoded = percent_decode_path(target);
  // This view points into `decoded`, which must outlive it.
  const std::string_view trimmed = trim_trailing_slashes(decoded);
  if (trimmed.empty()) return Root{};
  const std::vector<std::string> pieces = split_segments(trimmed);
  if (pieces.empty()) return Root{};
  const bool songs = pieces[0] == kSongsFolder;
  const bool playlists = pieces[0] == kPlaylistsFolder;
  switch (pieces.size()) {
    case 1:
      if (songs) return SongsRoot{};
      if (playlists) return PlaylistsRoot{};
      break;
    case 2:
      if (songs) {
        if (const auto unit = storage_unit(pieces[1])) return Storage{*unit};
        if (pieces[1] == kAllSongsFolder) return AllSongs{};
      }
      if (playlists) return Playlist{pieces[1]};
      break;
    case 3:
      if (songs) {
        // Segments below the all-songs folder match no storage unit and end as Unknown.
        if (const auto unit = storage_unit(pieces[1])) return SongFile{pieces[2], *unit};
      }
      if (playlists) return PlaylistItem{pieces[1], pieces[2]};
      break;
    default:
      break;
  }
  return Unknown{};
}

std::string last_path_segment(std::string_view target) {
  const std::string decoded = percent_decode_path(target);
  const std::string_view trimmed = trim_trailing_slashes(decoded);
  const std::size_t slash = trimmed.rfind('/');
  // Copied because the view ends with `decoded`. An escaped slash in the name is still kNameSlash
  // here.
  return std::string(slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1));
}

}  // namespace vexan::webdav
