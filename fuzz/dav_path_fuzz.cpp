// WebDAV request targets: decoding and the place in the tree they name.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "webdav/dav_path.h"

using namespace vexan;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string target(reinterpret_cast<const char*>(data), size);
  // A "/" inside a name stands in decoded paths as a marker byte; as stored it is UTF-8.
  fuzz::check_utf8(webdav::stored_name_of(webdav::percent_decode_path(target)),
                   "a decoded path is UTF-8");
  fuzz::check_utf8(webdav::stored_name_of(webdav::last_path_segment(target)),
                   "a last segment is UTF-8");
  const webdav::DavPath path = webdav::parse_dav_path(target);
  if (const auto* song = std::get_if<webdav::dav_path::SongFile>(&path)) {
    fuzz::check_utf8(webdav::stored_name_of(song->name), "a song name is UTF-8");
  }
  const std::string_view trimmed = webdav::trim_trailing_slashes(target);
  fuzz::check(trimmed.empty() || trimmed.back() != '/', "no slash is left at the end");
  return 0;
}
