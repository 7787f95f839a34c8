#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/bytes.h"
#include "core/protocol/playlist_song.h"
#include "core/result.h"

namespace vexan::core {

// The 2048-byte record that describes one file slot of a memory unit.
inline constexpr std::size_t kFileRecordSize = 2048;

// Offsets of the record's fields; numbers are unsigned 32-bit little-endian.
namespace file_record {
inline constexpr std::size_t kFileNo = 0;
inline constexpr std::size_t kWord4 = 4;
inline constexpr std::size_t kSize = 8;
inline constexpr std::size_t kTime = 12;
inline constexpr std::size_t kModDate = 16;
inline constexpr std::size_t kBits = 20;
inline constexpr std::size_t kType = 24;
inline constexpr std::size_t kWord36 = 36;
inline constexpr std::size_t kBitRate = 40;
inline constexpr std::size_t kName = 192;
inline constexpr std::size_t kTitle = 256;
inline constexpr std::size_t kArtist = 320;
inline constexpr std::size_t kAlbum = 384;
}  // namespace file_record

// The type word of a song ("MPG3" read most significant byte first) and of a playlist ("PLS ").
inline constexpr std::uint32_t kFileTypeMpg3 = 0x4D504733;
inline constexpr std::uint32_t kFileTypePlaylist = 0x504C5320;

// Bit 0 of `bits`: the title needs encoding repair.
inline constexpr std::uint32_t kBitsNeedsRepair = 0x001;
// Bits 4 and 8, which the host sets whenever it writes `bits`.
inline constexpr std::uint32_t kBitsHostWritten = 0x110;

// The decoded file record.
struct RioFile {
  std::string name;
  std::string title;
  std::string artist;
  std::string album;
  std::uint32_t file_no = 0;  // 0 marks an empty slot
  std::uint32_t word_4 = 0;
  std::uint32_t size = 0;
  std::uint32_t time = 0;      // play time in seconds
  std::uint32_t mod_date = 0;  // Unix seconds
  std::uint32_t bits = 0;
  std::uint32_t type = 0;
  std::uint32_t word_36 = 0;
  std::uint32_t bit_rate = 0;  // kbit/s shifted left by 7

  friend bool operator==(const RioFile&, const RioFile&) = default;
};

// Optional changes to a raw file record; what is left out keeps the player's bytes.
struct FileRecordPatch {
  std::optional<std::string> name = std::nullopt;
  std::optional<std::string> title = std::nullopt;
  std::optional<std::string> artist = std::nullopt;
  std::optional<std::string> album = std::nullopt;
  std::optional<std::uint32_t> file_no = std::nullopt;
  std::optional<std::uint32_t> word_4 = std::nullopt;
  std::optional<std::uint32_t> size = std::nullopt;
  std::optional<std::uint32_t> time = std::nullopt;
  std::optional<std::uint32_t> mod_date = std::nullopt;
  std::optional<std::uint32_t> bits = std::nullopt;
  std::optional<std::uint32_t> type = std::nullopt;
  std::optional<std::uint32_t> word_36 = std::nullopt;
  std::optional<std::uint32_t> bit_rate = std::nullopt;
};

// Fails with CoreError::Parse on a buffer shorter than 2048 bytes; bytes beyond are ignored.
Result<RioFile> parse_rio_file(ByteView buffer);

// A new record from the decoded fields: unnamed areas zero, `bits` with bits 4 and 8 set,
// each text cut to the longest whole-character prefix of at most 64 bytes.
Bytes build_file_record(const RioFile& file);

// Changes `record` (2048 bytes; a shorter buffer is left as it is) in place: `bits` is stored with
// bit 0 cleared and bits 4 and 8 set; texts are cut as in build_file_record.
void patch_file_record(std::span<std::uint8_t> record, const FileRecordPatch& patch);

// A patch that names every field of `file`: applied to a raw record it writes every field
// (`bits` as a patch stores it) and keeps the record's unnamed areas.
FileRecordPatch patch_of_file(const RioFile& file);

// The playlist listing's view of a song file; `entry_index` and `mem_unit` are left for the
// listing to fill in.
PlaylistSong playlist_song_from_file(const RioFile& file);

}  // namespace vexan::core
