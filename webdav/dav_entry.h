#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vexan::webdav {

// One folder or file of the virtual tree as a PROPFIND answer shows it.
struct DavEntry {
  std::string href;  // decoded tree path; folders end with "/"
  std::string display_name;
  std::string content_type;  // "audio/mpeg" for songs, empty for folders
  std::string last_modified;
  std::string etag;  // with its double quotation marks
  std::uint64_t content_length = 0;
  bool is_collection = false;

  friend bool operator==(const DavEntry&, const DavEntry&) = default;
};

// The entity tag of a song: "file-", its number, "-", its size, in double quotation marks.
std::string song_etag(std::uint32_t file_no, std::uint64_t size);

DavEntry dav_entry_dir(std::string href, std::string display_name);
DavEntry dav_entry_song(std::string href, std::string display_name, std::uint64_t size,
                        std::uint32_t file_no);

// The folder tag's hash: FNV-style multiply, then add each byte, modulo 2^64.
std::uint64_t dav_path_hash(std::string_view href);

// The date of every entry: the wall clock at the first call in the process, never changed.
std::string http_date();
// IMF-fixdate of Unix seconds, e.g. "Thu, 01 Jan 1970 00:00:00 GMT".
std::string format_http_date(std::uint64_t unix_seconds);

// `href` as written into an XML answer: unreserved bytes as they are, every other "%XX".
std::string percent_encode_href(std::string_view href);

// Text as written into an XML answer: "&", "<" and ">" escaped, quotes as they are.
std::string escape_display_name(std::string_view name);

std::string render_dav_response(const DavEntry& entry);
// The multistatus document: the self entry, then (unless `self_only`) each child.
std::string render_multistatus(const DavEntry& self_entry, std::span<const DavEntry> children,
                               bool self_only);

// The prefix of the names that songs carry on the player.
inline constexpr std::string_view kDevicePathPrefix = "D:\\";
// `name` without one leading "D:\".
std::string strip_device_prefix(std::string_view name);
// The name a song stored as `name` has in a decoded path: without "D:\", each "/" in it as
// the marker of an escaped slash.
std::string song_path_name(std::string_view name);

}  // namespace vexan::webdav
