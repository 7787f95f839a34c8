/*
 * Checks the tag reader against real taggers rather than hand-built bytes. A tagging test encodes
 * a song, lets a command-line tool tag it in place, reads the bytes back and compares the decoded
 * fields with the strings given to the tool. The parameterised test also passes those bytes
 * through upload preparation, as the last test does for a song without a tag. A missing tool skips
 * its test, so a passing run may have covered fewer forms.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/id3/id3_tags.h"
#include "core/id3/upload_record.h"
#include "core/mp3/encoded_song_fixture.h"

namespace vexan::core {
namespace {

using testing::read_whole_file;
using testing::run_quietly;
using testing::shell_quoted;
using testing::tool_available;

struct TaggerCase {
  const char* tool;
  const char* options;  // before the title, artist and album arguments
};

// GoogleTest finds this by argument-dependent lookup and names the failing case with it instead of
// dumping the struct's bytes.
void PrintTo(const TaggerCase& c, std::ostream* os) {
  *os << c.tool << ' ' << c.options;
}

class TaggedFiles : public testing::EncodedSongFixture,
                    public ::testing::WithParamInterface<TaggerCase> {};

// What each tagger writes: mid3v2 UTF-8 in v2.4; eyeD3 UTF-16 with a byte-order mark in v2.4
// and v2.3, big-endian UTF-16, and plain ASCII under encoding 0.
TEST_P(TaggedFiles, ReaderAgreesWithTheTagger) {
  const auto& c = GetParam();
  if (!tool_available(c.tool)) GTEST_SKIP() << c.tool << " is not installed";
  const auto path = encode("song", 44100, 2, 2, 128, 's');
  // Read before the tagger changes the file, as the reference for the audio comparison at the end.
  const auto untagged = read_whole_file(path);

  // Latin-1 cannot hold the Chinese text or the emoji, so the case whose options contain "latin1"
  // gets ASCII strings.
  const bool ascii_only = std::string(c.options).find("latin1") != std::string::npos;
  const std::string title = ascii_only ? "A Title (Live)" : "赛马 (Live) 无损";
  const std::string artist = ascii_only ? "An Artist" : "歌手 Ärtist";
  const std::string album = ascii_only ? "The Album" : "专辑 🎵";
  const std::string command = std::string(c.tool) + " " + c.options + " -t " + shell_quoted(title) +
                              " -a " + shell_quoted(artist) + " -A " + shell_quoted(album) + " " +
                              shell_quoted(path.string());
  ASSERT_TRUE(run_quietly(command)) << command;
  const auto data = read_whole_file(path);

  const Id3Tags tags = read_id3_tags(data);
  EXPECT_EQ(tags.title, title);
  EXPECT_EQ(tags.artist, artist);
  EXPECT_EQ(tags.album, album);

  // With these options "赛马 (Live) 无损" becomes "Sai-Ma" and "A Title (Live)" becomes "A Title",
  // while the artist stays as tagged.
  const UploadTextOptions strip_and_slug{true, true, true, true, true, {}};
  const auto prepared = prepare_upload_record(data, path.string(), strip_and_slug);
  EXPECT_EQ(prepared.file.title, ascii_only ? "A Title" : "Sai-Ma");
  EXPECT_EQ(prepared.file.artist, artist);
  EXPECT_EQ(prepared.file.name, "D:\\" + path.string());
  // The bytes after the tag are the untagged file's.
  ASSERT_EQ(prepared.file.size, untagged.size());
  // This form of std::equal takes no end for the second range, so the size assertion has to come
  // first and stop the test on a mismatch.
  EXPECT_TRUE(std::equal(untagged.begin(), untagged.end(),
                         data.begin() + static_cast<std::ptrdiff_t>(prepared.id3v2_size)));
}

INSTANTIATE_TEST_SUITE_P(Taggers, TaggedFiles,
                         ::testing::Values(TaggerCase{"mid3v2", ""},
                                           TaggerCase{"eyeD3", "--encoding utf8"},
                                           TaggerCase{"eyeD3", "--encoding utf16"},
                                           TaggerCase{"eyeD3", "--to-v2.3 --encoding utf16"},
                                           TaggerCase{"eyeD3", "--encoding utf16-be"},
                                           TaggerCase{"eyeD3", "--encoding latin1"}));

class CoverArtFiles : public testing::EncodedSongFixture {};

// eyeD3 writes the picture first, with a synchsafe v2.4 size well above 127.
TEST_F(CoverArtFiles, TextFramesAfterALargePictureAreRead) {
  if (!tool_available("eyeD3")) GTEST_SKIP() << "eyeD3 is not installed";
  const auto path = encode("covered", 44100, 2, 1, 128, 's');
  const auto cover_path = dir_ / "cover.jpg";
  std::vector<std::uint8_t> cover{0xFF, 0xD8, 0xFF, 0xE0};
  // 37 is odd, so 256 steps run through every byte value; the picture thus holds zeros, which must
  // not cut it short.
  for (int i = 0; i < 3000; ++i) cover.push_back(static_cast<std::uint8_t>(i * 37 + 11));
  // The temporary stream closes at the end of this statement, so the whole picture is on file
  // before eyeD3 opens it.
  std::ofstream(cover_path, std::ios::binary)
      .write(reinterpret_cast<const char*>(cover.data()),
             static_cast<std::streamsize>(cover.size()));
  const std::string command =
      "eyeD3 --to-v2.4 --encoding utf8 -t '赛马' -a Artist -A Album "
      "--add-image " +
      shell_quoted(cover_path.string() + ":FRONT_COVER") + " " + shell_quoted(path.string());
  ASSERT_TRUE(run_quietly(command)) << command;

  const auto tags = read_id3_tags(read_whole_file(path));
  EXPECT_EQ(tags.title, "赛马");
  EXPECT_EQ(tags.artist, "Artist");
  EXPECT_EQ(tags.album, "Album");
  EXPECT_EQ(tags.cover_art, cover);
}

class UntaggedFiles : public testing::EncodedSongFixture {};

TEST_F(UntaggedFiles, TakeTheirTitleFromTheName) {
  const auto path = encode("我的歌", 44100, 1, 1, 64, 'm');
  const auto data = read_whole_file(path);
  // Default options leave the Chinese characters alone, unlike the set above that romanises them.
  const auto prepared = prepare_upload_record(data, path.string(), {});
  EXPECT_EQ(prepared.id3v2_size, 0u);
  EXPECT_EQ(prepared.file.size, data.size());
  EXPECT_EQ(prepared.file.title, "我的歌");
}

}  // namespace
}  // namespace vexan::core
