#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vexan::core {

// The fields of an ID3v2 tag that the reader knows; empty when the tag has no such frame.
struct Id3Tags {
  std::string title;
  std::string artist;
  std::string album;
  std::string year;
  std::string genre;
  std::string track;
  std::string composer;
  std::optional<std::vector<std::uint8_t>> cover_art;

  bool operator==(const Id3Tags&) const = default;
};

// Walks the frames of a leading ID3v2 tag (frame sizes synchsafe in v2.4). Malformed data degrades
// to empty fields: no believable tag gives nothing, a frame running past the tag ends the walk with
// the frames before it kept, and a later frame of the same field replaces the earlier one.
Id3Tags read_id3_tags(std::span<const std::uint8_t> data);

}  // namespace vexan::core
