/*
 * Checks the file record's byte layout, the differing treatment of `bits` in building and
 * patching, and the cutting of long texts. Most tests start from one sample file or from a record
 * filled with a marker byte, change it, and compare either raw bytes or the parsed result. Reading
 * raw words at fixed offsets matters because a round trip alone would not notice two fields that
 * had swapped places.
 */
#include "core/protocol/file_record.h"

#include <gtest/gtest.h>

#include "core/protocol/byte_order.h"
#include "core/protocol/device_string.h"

namespace vexan::core {
namespace {

namespace fr = file_record;

std::string repeat(std::string_view unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

// The number fields hold different values, so a field read from the wrong offset shows up in a
// comparison.
RioFile sample_file() {
  RioFile file;
  file.name = "D:\\song.mp3";
  file.title = "Title";
  file.artist = "Artist";
  file.album = "Album";
  file.file_no = 7;
  file.word_4 = 4;
  file.size = 123456;
  file.time = 245;
  file.mod_date = 1700000000;
  file.bits = 0;
  file.type = kFileTypeMpg3;
  file.word_36 = 36;
  // Stored as 16384, the shifted form that the playlist view has to turn back into 128.
  file.bit_rate = 128 << 7;
  return file;
}

// A record in which every byte is set, so a patch shows what it leaves alone.
Bytes filled_record() {
  return Bytes(kFileRecordSize, 0xAB);
}

TEST(FileRecord, BuildLayoutAndRoundTrip) {
  const RioFile file = sample_file();
  const Bytes record = build_file_record(file);
  ASSERT_EQ(record.size(), kFileRecordSize);
  EXPECT_EQ(read_u32_le(record, fr::kFileNo), 7U);
  EXPECT_EQ(read_u32_le(record, fr::kBits), 0x110U);
  // The type word spells MPG3 read most significant byte first.
  EXPECT_EQ(Bytes(record.begin() + 24, record.begin() + 28), (Bytes{0x33, 0x47, 0x50, 0x4D}));
  // The gaps between the named fields: after the type word, after the bit rate, and after the
  // album slot, which ends at 384 + 64 = 448.
  for (const auto& [from, to] : {std::pair{28, 36}, {44, 192}, {448, 2048}}) {
    EXPECT_TRUE(std::all_of(record.begin() + from, record.begin() + to, [](auto b) { return !b; }))
        << from << ".." << to;
  }
  RioFile want = file;
  // The sample has `bits` 0, but building sets bits 4 and 8, so this is the one field that does
  // not come back as given.
  want.bits = 0x110;
  EXPECT_EQ(parse_rio_file(record).value(), want);
}

TEST(FileRecord, BitsInBuildVersusPatch) {
  const struct {
    std::uint32_t given;
    std::uint32_t built;
    std::uint32_t patched;
  } cases[] = {
      {0x000, 0x110, 0x110},
      {0x001, 0x111, 0x110},
      {0x110, 0x110, 0x110},
      {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFE},
  };
  for (const auto& c : cases) {
    RioFile file = sample_file();
    file.bits = c.given;
    EXPECT_EQ(read_u32_le(build_file_record(file), fr::kBits), c.built) << c.given;
    // The old word is 0xABABABAB, so any old bit leaking into the patched value would show.
    Bytes record = filled_record();
    patch_file_record(record, {.bits = c.given});
    EXPECT_EQ(read_u32_le(record, fr::kBits), c.patched) << c.given;
  }
}

TEST(FileRecord, PatchKeepsWhatItDoesNotName) {
  Bytes record = filled_record();
  patch_file_record(record, {.title = "New", .size = 0x01020304});
  Bytes want = filled_record();
  // The whole slot is cleared before the three letters go in, so no marker byte may remain behind
  // the shorter text.
  std::fill_n(want.begin() + fr::kTitle, kTextSlotSize, 0);
  std::copy_n("New", 3, want.begin() + fr::kTitle);
  write_u32_le(want, fr::kSize, 0x01020304);
  // Comparing the whole record also shows that the `bits` word stays as it was when the patch does
  // not name it.
  EXPECT_EQ(record, want);

  patch_file_record(record, {});
  EXPECT_EQ(record, want);

  // Too short for a record, although the `bits` word at offset 20 would fit: nothing at all may be
  // written.
  Bytes short_record(100, 0xAB);
  patch_file_record(short_record, {.title = "New", .bits = 0});
  EXPECT_EQ(short_record, Bytes(100, 0xAB));
}

TEST(FileRecord, TextsAreCutOnCharacterBoundaries) {
  const std::string chinese = repeat("\xE4\xBD\xA0", 25);  // 75 bytes
  const struct {
    const char* name;
    std::string text;
    std::string read_back;
    bool terminated;  // whether the slot holds a zero byte
  } cases[] = {
      {"short", "abc", "abc", true},
      {"exactly 64 bytes", std::string(64, 'a'), std::string(64, 'a'), false},
      {"70 ascii bytes are cut to 64", std::string(70, 'b'), std::string(64, 'b'), false},
      // Cut by bytes this would end inside the 22nd character and read back as GBK mojibake.
      {"25 chinese characters keep 21 whole ones", chinese, repeat("\xE4\xBD\xA0", 21), true},
      {"a four-byte character is never split", std::string(62, 'a') + "\xF0\x9F\x98\x80",
       std::string(62, 'a'), true},
  };
  for (const auto& c : cases) {
    RioFile file = sample_file();
    file.title = c.text;
    // Starts from a record that already has a title, so patching must replace it as completely as
    // building does.
    Bytes patched = build_file_record(sample_file());
    patch_file_record(patched, {.title = c.text});
    for (const Bytes& record : {build_file_record(file), patched}) {
      EXPECT_EQ(parse_rio_file(record).value().title, c.read_back) << c.name;
      EXPECT_EQ(record[fr::kTitle + kTextSlotSize - 1] == 0, c.terminated) << c.name;
      // The artist slot follows the title directly, so this catches a write past the title's 64
      // bytes.
      EXPECT_EQ(parse_rio_file(record).value().artist, "Artist") << c.name;
    }
  }
}

TEST(FileRecord, PatchOfFileWritesEveryFieldAndKeepsTheRest) {
  Bytes record = filled_record();
  patch_file_record(record, patch_of_file(sample_file()));
  RioFile want = sample_file();
  want.bits = 0x110;
  EXPECT_EQ(parse_rio_file(record).value(), want);
  // Bytes 30 and 1000 lie in areas no field covers, so the marker must survive there.
  EXPECT_EQ(record[30], 0xAB);
  EXPECT_EQ(record[1000], 0xAB);
}

TEST(FileRecord, ParseIgnoresBytesBeyondTheRecord) {
  Bytes record = build_file_record(sample_file());
  record.resize(kFileRecordSize + 10, 0xEE);
  EXPECT_EQ(parse_rio_file(record).value().file_no, 7U);
}

TEST(FileRecord, PlaylistSongTakesKbitPerSecond) {
  const PlaylistSong song = playlist_song_from_file(sample_file());
  // The expected song leaves `entry_index` and `mem_unit` at their defaults, so the comparison
  // also shows that the conversion does not fill them.
  PlaylistSong want;
  want.name = "D:\\song.mp3";
  want.title = "Title";
  want.artist = "Artist";
  want.album = "Album";
  want.file_no = 7;
  want.size = 123456;
  want.time = 245;
  want.bit_rate = 128;
  want.word_36 = 36;
  EXPECT_EQ(song, want);
}

}  // namespace
}  // namespace vexan::core
