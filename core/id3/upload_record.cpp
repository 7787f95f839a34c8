/*
 * Turns a file's bytes, name and title options into the device record for an upload. The tag at
 * the front gives the texts and the number of bytes to leave out; the name gives the record name
 * and, when the tag has no title, a fallback title. Only the title passes through the naming
 * options, while artist and album are stored as read.
 */
#include "core/id3/upload_record.h"

#include <chrono>

#include "core/id3/id3_tags.h"
#include "core/id3/naming_mode.h"
#include "core/id3/tag_header.h"

namespace vexan::core {
namespace {

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The last component as Windows path rules see it: trailing separators and "." components do
// not count, a drive prefix is not a component, and ".." names no file.
std::string_view last_component(std::string_view path) {
  // "C:y.mp3" has no separator after the colon, so without this cut its stem would be "C:y" and
  // not "y".
  if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':') path.remove_prefix(2);
  while (!path.empty()) {
    while (!path.empty() && is_separator(path.back())) path.remove_suffix(1);
    std::size_t start = path.size();
    while (start > 0 && !is_separator(path[start - 1])) --start;
    const std::string_view component = path.substr(start);
    if (component == ".") {
      // "dir/./z.mp3/." is cut to "dir/./z.mp3/" here, and the next round drops the separator and
      // finds "z.mp3".
      path = path.substr(0, start);
      continue;
    }
    if (component == "..") return {};
    return component;
  }
  return {};
}

// Whole seconds since 1970, 0 before it, kept to their low 32 bits.
std::uint32_t seconds_now(const Clock& clock) {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(clock.now().time_since_epoch()).count();
  // The narrowing cast wraps large times: 0x100000007 seconds is stored as 7.
  return seconds < 0 ? 0 : static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds));
}

}  // namespace

std::string device_record_name(std::string_view name) {
  if (name.starts_with(DEVICE_PATH_PREFIX)) return std::string(name);
  std::string record_name(DEVICE_PATH_PREFIX);
  record_name += name;
  return record_name;
}

std::string file_stem(std::string_view name) {
  const std::string_view component = last_component(name);
  const std::size_t dot = component.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string(component);
  return std::string(component.substr(0, dot));
}

PreparedUpload prepare_upload_record(std::span<const std::uint8_t> data, std::string_view name,
                                     const UploadTextOptions& options, const Clock& clock) {
  const auto tag_size = id3v2_tag_size(data);
  // id3v2_tag_size gives a size only when header and body fit in the data, so the subtraction for
  // file.size below cannot go under zero.
  const std::uint64_t id3v2_size = tag_size ? kId3HeaderSize + *tag_size : 0;
  Id3Tags tags = read_id3_tags(data);

  const std::string title_source = tags.title.empty() ? file_stem(name) : tags.title;

  PreparedUpload prepared;
  prepared.id3v2_size = id3v2_size;
  RioFile& file = prepared.file;
  file.name = device_record_name(name);
  file.title = apply_naming_mode(title_source, options);
  file.artist = std::move(tags.artist);
  file.album = std::move(tags.album);
  file.size = static_cast<std::uint32_t>(data.size() - id3v2_size);
  file.mod_date = seconds_now(clock);
  file.type = kFileTypeMpg3;
  return prepared;
}

}  // namespace vexan::core
