#include "core/id3/id3_tags.h"

#include <gtest/gtest.h>

#include "core/id3/id3_test_tag.h"
#include "core/titles/seeded_random.h"

namespace vexan::core {
namespace {

using testing::bytes_of;
using testing::ByteVector;
using testing::id3_frame;
using testing::id3_tag;
using testing::utf8_text;

TEST(ReadId3Tags, ReadsEveryKnownField) {
  const ByteVector picture_body{0,   'i', 'm', 'a', 'g', 'e',  '/', 'p', 'n',
                                'g', 0,   3,   'd', 0,   0x89, 'P', 'N', 'G'};
  const auto tag =
      id3_tag({id3_frame("TIT2", utf8_text("Title")), id3_frame("TPE1", utf8_text("Artist")),
               id3_frame("TALB", utf8_text("Album")), id3_frame("TYER", utf8_text("1999")),
               id3_frame("TCON", utf8_text("Pop")), id3_frame("TRCK", utf8_text("3/9")),
               id3_frame("TCOM", utf8_text("Composer")), id3_frame("TXXX", utf8_text("ignored")),
               id3_frame("APIC", picture_body)},
              512);
  Id3Tags expected{"Title", "Artist", "Album",    "1999",
                   "Pop",   "3/9",    "Composer", ByteVector{0x89, 'P', 'N', 'G'}};
  EXPECT_EQ(read_id3_tags(tag), expected);
}

TEST(ReadId3Tags, NoBelievableTagGivesNothing) {
  const auto whole = id3_tag({id3_frame("TIT2", utf8_text("x"))});
  const ByteVector truncated(whole.begin(), whole.end() - 1);
  auto too_large = whole;
  too_large[6] = 0x08;  // 0x1000000 plus the frame's bytes
  const std::vector<ByteVector> cases{bytes_of(std::string_view("ID3\3\0\0\0\0\0", 9)), truncated,
                                      too_large,
                                      bytes_of(std::string_view("XYZ\3\0\0\0\0\0\0TIT2", 14))};
  for (const auto& data : cases) EXPECT_EQ(read_id3_tags(data), Id3Tags{}) << data.size();
}

TEST(ReadId3Tags, WalkStops) {
  const auto title = id3_frame("TIT2", utf8_text("T"));
  const auto artist = id3_frame("TPE1", utf8_text("A"));
  // Four zero bytes are padding; one zero byte followed by letters is a frame id.
  auto padded = id3_tag({title, ByteVector(10, 0), artist});
  EXPECT_EQ(read_id3_tags(padded).artist, "");
  EXPECT_EQ(read_id3_tags(padded).title, "T");
  auto odd_id = id3_tag({title, id3_frame(std::string_view("\0XYZ", 4), utf8_text("?")), artist});
  EXPECT_EQ(read_id3_tags(odd_id).artist, "A");

  // A frame whose size runs one byte past the tag ends the walk; earlier frames stay.
  auto overrun = id3_tag({title, artist});
  overrun[10 + title.size() + 7] += 1;
  const auto tags = read_id3_tags(overrun);
  EXPECT_EQ(tags.title, "T");
  EXPECT_EQ(tags.artist, "");
  // Exactly filling the tag is fine.
  EXPECT_EQ(read_id3_tags(id3_tag({title, artist})).artist, "A");

  // A frame header needs ten bytes; nine left are not read.
  EXPECT_EQ(read_id3_tags(id3_tag({title, bytes_of(std::string_view("TPE1\0\0\0\0\0", 9))})).title,
            "T");
}

TEST(ReadId3Tags, FrameSizesFollowTheTagVersion) {
  using testing::FrameSize;
  const ByteVector big_body(200, 'x');
  const auto title = id3_frame("TIT2", utf8_text("T"));
  struct Case {
    std::uint8_t version;
    FrameSize form;
  };
  // v2.4 sizes are synchsafe; a v2.4 size that cannot be synchsafe (0xC8) is read plainly, as
  // every size of an earlier version is.
  for (const auto& c : {Case{4, FrameSize::kSynchsafe}, Case{4, FrameSize::kPlain},
                        Case{3, FrameSize::kPlain}, Case{2, FrameSize::kPlain}}) {
    const auto tag = id3_tag({id3_frame("COMM", big_body, c.form), title}, 0, c.version);
    EXPECT_EQ(read_id3_tags(tag).title, "T") << int{c.version};
  }
  // Plain and synchsafe sizes agree below 128.
  const auto small = id3_tag({id3_frame("COMM", ByteVector(127, 'x')), title}, 0, 4);
  EXPECT_EQ(read_id3_tags(small).title, "T");
}

TEST(ReadId3Tags, LaterFramesReplaceEarlierOnes) {
  const auto tags = read_id3_tags(id3_tag({
      id3_frame("TIT2", utf8_text("first")),
      id3_frame("TIT2", utf8_text("")),
      id3_frame("TYER", utf8_text("1999")),
      id3_frame("TDRC", utf8_text("2001")),
      id3_frame("APIC", ByteVector{0, 'x', 0, 3, 0, 1}),
      id3_frame("APIC", ByteVector{0, 'x', 0, 3, 0}),
  }));
  EXPECT_EQ(tags.title, "");
  EXPECT_EQ(tags.year, "2001");
  EXPECT_EQ(tags.cover_art, std::nullopt);
}

TEST(ReadId3Tags, PictureNeedsEveryPart) {
  const std::vector<std::pair<ByteVector, std::optional<ByteVector>>> cases{
      {{0, 'x', 0}, std::nullopt},             // shorter than four bytes
      {{0, 'x', 'y', 'z'}, std::nullopt},      // MIME type never ends
      {{0, 'x', 'y', 0}, std::nullopt},        // no picture type
      {{0, 'x', 0, 3, 'd'}, std::nullopt},     // description never ends
      {{0, 'x', 0, 3, 'd', 0}, std::nullopt},  // no picture bytes
      {{0, 0, 3, 0, 7}, ByteVector{7}},
      // The description ends at its first zero byte even under UTF-16.
      {{1, 'x', 0, 3, 'd', 0, 0, 0, 9}, ByteVector{0, 0, 9}},
  };
  for (const auto& [body, picture] : cases) {
    EXPECT_EQ(read_id3_tags(id3_tag({id3_frame("APIC", body)})).cover_art, picture) << body.size();
  }
}

}  // namespace
}  // namespace vexan::core

namespace vexan::core {
namespace {

// Random frame headers and bodies inside a valid tag header must never read outside the data.
TEST(ReadId3Tags, SurvivesRandomFrames) {
  testing::SeededRandom random(12345);
  const auto next = [&random] { return random.next_byte(); };
  for (int round = 0; round < 2000; ++round) {
    ByteVector content(next() % 64 + 1);
    for (auto& b : content) b = next() % 4 == 0 ? 0 : next();
    // Real frame ids now and then, so the dispatch runs on random bodies.
    if (content.size() >= 4 && round % 3 == 0) {
      const char* ids[] = {"TIT2", "APIC", "TYER", "TPE1"};
      std::copy_n(ids[round % 4], 4, content.begin());
    }
    auto tag = id3_tag({content}, 0, static_cast<std::uint8_t>(round % 5));
    tag.resize(tag.size() + next() % 4, 0xFF);
    const auto tags = read_id3_tags(tag);
    EXPECT_LE(tags.title.size(), 4 * tag.size());
  }
}

}  // namespace
}  // namespace vexan::core
