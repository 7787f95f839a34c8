/*
 * Translates between the player's raw file record and its decoded form, and applies partial
 * changes to a raw record. Two tables tie each offset to a member of the decoded record and of the
 * patch, and parsing, building and patching all loop over them, so a field added to a table takes
 * part in all of these. The `bits` word is the exception: building and patching write it a second
 * time with their own rules.
 */
#include "core/protocol/file_record.h"

#include <fmt/format.h>

#include "core/protocol/byte_order.h"
#include "core/protocol/device_string.h"

namespace vexan::core {
namespace {

namespace fr = file_record;

// The host bits are set again after clearing, so the net effect on a patched value is that only
// bit 0 is lost.
constexpr std::uint32_t kBitsClearedOnPatch = kBitsNeedsRepair | kBitsHostWritten;

// Where each field lives in the record, in the decoded record and in a patch.
template <class T>
struct Field {
  std::size_t offset;
  // Pointers to members let one loop reach the matching member in either struct.
  T RioFile::*file;
  std::optional<T> FileRecordPatch::*patch;
};

constexpr Field<std::uint32_t> kNumbers[] = {
    {fr::kFileNo, &RioFile::file_no, &FileRecordPatch::file_no},
    {fr::kWord4, &RioFile::word_4, &FileRecordPatch::word_4},
    {fr::kSize, &RioFile::size, &FileRecordPatch::size},
    {fr::kTime, &RioFile::time, &FileRecordPatch::time},
    {fr::kModDate, &RioFile::mod_date, &FileRecordPatch::mod_date},
    {fr::kBits, &RioFile::bits, &FileRecordPatch::bits},
    {fr::kType, &RioFile::type, &FileRecordPatch::type},
    {fr::kWord36, &RioFile::word_36, &FileRecordPatch::word_36},
    {fr::kBitRate, &RioFile::bit_rate, &FileRecordPatch::bit_rate},
};

// The slots lie 64 bytes apart with no gap, so a text written past its slot would damage the next
// one.
constexpr Field<std::string> kTexts[] = {
    {fr::kName, &RioFile::name, &FileRecordPatch::name},
    {fr::kTitle, &RioFile::title, &FileRecordPatch::title},
    {fr::kArtist, &RioFile::artist, &FileRecordPatch::artist},
    {fr::kAlbum, &RioFile::album, &FileRecordPatch::album},
};

}  // namespace

Result<RioFile> parse_rio_file(ByteView buffer) {
  if (buffer.size() < kFileRecordSize) {
    return CoreError::parse(fmt::format("parse_rio_file: buffer too short (got {}, need {})",
                                        buffer.size(), kFileRecordSize));
  }
  RioFile file;
  for (const auto& field : kNumbers) {
    file.*field.file = read_u32_le(buffer, field.offset);
  }
  for (const auto& field : kTexts) {
    file.*field.file = decode_device_string(buffer, field.offset);
  }
  return file;
}

Bytes build_file_record(const RioFile& file) {
  Bytes record(kFileRecordSize, 0);
  for (const auto& field : kNumbers) {
    write_u32_le(record, field.offset, file.*field.file);
  }
  // Must follow the loop, which has just stored `bits` as given. Bit 0 is kept here: 0x001 becomes
  // 0x111.
  write_u32_le(record, fr::kBits, file.bits | kBitsHostWritten);
  for (const auto& field : kTexts) {
    write_text_slot(record, field.offset, file.*field.file);
  }
  return record;
}

void patch_file_record(std::span<std::uint8_t> record, const FileRecordPatch& patch) {
  // Callers check the size where a record comes from outside; a shorter buffer is left
  // untouched rather than written past its end.
  if (record.size() < kFileRecordSize) return;
  for (const auto& field : kNumbers) {
    // Tests whether a value is present, not whether it is nonzero, so a patch can store 0.
    if (const auto& value = patch.*field.patch) write_u32_le(record, field.offset, *value);
  }
  if (patch.bits) {
    // Replaces the plain value from the loop: 0x001 becomes 0x110. Without `bits` in the patch,
    // the record's word stays untouched.
    write_u32_le(record, fr::kBits, (*patch.bits & ~kBitsClearedOnPatch) | kBitsHostWritten);
  }
  for (const auto& field : kTexts) {
    // A present but empty text clears the whole slot.
    if (const auto& text = patch.*field.patch) write_text_slot(record, field.offset, *text);
  }
}

FileRecordPatch patch_of_file(const RioFile& file) {
  FileRecordPatch patch;
  for (const auto& field : kNumbers) {
    // Zeros are named too, so they overwrite what the record held.
    patch.*field.patch = file.*field.file;
  }
  for (const auto& field : kTexts) {
    patch.*field.patch = file.*field.file;
  }
  return patch;
}

PlaylistSong playlist_song_from_file(const RioFile& file) {
  PlaylistSong song;
  song.name = file.name;
  song.title = file.title;
  song.artist = file.artist;
  song.album = file.album;
  song.file_no = file.file_no;
  song.size = file.size;
  song.time = file.time;
  // 16384 becomes 128 kbit/s; the low seven bits are dropped.
  song.bit_rate = file.bit_rate >> 7;
  song.word_36 = file.word_36;
  return song;
}

}  // namespace vexan::core
