#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <span>

#include "core/id3/id3_tags.h"
#include "core/mp3/encoded_song_fixture.h"
#include "testing/real_titles.h"

namespace vexan::core {
namespace {

using testing::read_whole_file;
using testing::run_quietly;
using testing::shell_quoted;
using testing::tool_available;

// The tag writer beside this test: mutagen and eyeD3 render the frames; it also makes the forms
// that neither writes by itself (unsynchronised tags, plain sizes under a v2.4 header).
std::string tag_writer() {
  const char* source = std::getenv("VEXAN_SOURCE_DIR");
  return (std::filesystem::path(source ? source : ".") / "core/id3/testdata/write_tag.py").string();
}

struct TagForm {
  const char* form;
  const char* title;
  const char* artist;
  const char* album;
};

void PrintTo(const TagForm& c, std::ostream* os) {
  *os << c.form;
}

class TagForms : public testing::EncodedSongFixture,
                 public ::testing::WithParamInterface<TagForm> {};

TEST_P(TagForms, ReadAsTheTaggerMeantThem) {
  const auto& c = GetParam();
  if (!tool_available("/usr/bin/python3") || !run_quietly("/usr/bin/python3 -c 'import mutagen'")) {
    GTEST_SKIP() << "mutagen is not installed";
  }
  const auto path = encode("song", 44100, 2, 1, 128, 's');
  const std::string command = "/usr/bin/python3 " + shell_quoted(tag_writer()) + " " + c.form +
                              " " + shell_quoted(path.string()) + " " + shell_quoted(c.title) +
                              " " + shell_quoted(c.artist) + " " + shell_quoted(c.album);
  ASSERT_TRUE(run_quietly(command)) << command;

  const Id3Tags tags = read_id3_tags(read_whole_file(path));
  EXPECT_EQ(tags.title, c.title);
  EXPECT_EQ(tags.artist, c.artist);
  EXPECT_EQ(tags.album, c.album);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, TagForms,
    ::testing::Values(
        // Unsynchronised over the whole tag (v2.3) and per frame with a data length (v2.4).
        TagForm{"unsync23", "赛马 (Live)", "Ärtist ÿ", "专辑"},
        TagForm{"unsync24", "赛马 (Live)", "Ärtist ÿ", "专辑"},
        // An extended header before the first frame.
        TagForm{"extended23", "A Title", "歌手", "Album"},
        TagForm{"extended24", "A Title", "歌手", "Album"},
        // Plain frame sizes under a v2.4 header, a 300-byte comment first.
        TagForm{"plain24", "赛马", "An Artist", "The Album"},
        // Encoding 0 holding Latin-1, GBK and UTF-8 bytes.
        TagForm{"latin1", "Café Déjà vu", "Sinéad", "Señorita"},
        TagForm{"gbk", "告白气球", "周杰伦", "东风破"},
        TagForm{"utf8raw", "告白气球", "Björk", "Album"}));

class EncodingZeroTitles : public testing::EncodedSongFixture {
 protected:
  // Tags the file with encoding-0 frames in `form` ("latin1" or "gbk"), three titles at a time
  // as title, artist and album, and checks that each reads back as itself.
  void expect_read_as_written(const char* form, std::span<const std::string_view> titles) {
    if (!run_quietly("/usr/bin/python3 -c 'import mutagen'")) GTEST_SKIP() << "no mutagen";
    const auto path = encode("song", 44100, 1, 1, 64, 'm');
    const std::size_t n = titles.size();
    for (std::size_t i = 0; i < n; i += 3) {
      const std::string title(titles[i]);
      const std::string artist(titles[std::min(i + 1, n - 1)]);
      const std::string album(titles[std::min(i + 2, n - 1)]);
      const std::string command = "/usr/bin/python3 " + shell_quoted(tag_writer()) + " " + form +
                                  " " + shell_quoted(path.string()) + " " + shell_quoted(title) +
                                  " " + shell_quoted(artist) + " " + shell_quoted(album);
      ASSERT_TRUE(run_quietly(command)) << command;
      const Id3Tags tags = read_id3_tags(read_whole_file(path));
      EXPECT_EQ(tags.title, title);
      EXPECT_EQ(tags.artist, artist);
      EXPECT_EQ(tags.album, album);
    }
  }
};

// Latin-1 text, as the format means encoding 0, keeps its accents however they sit; the local
// GBK code page that many taggers put there reads as Chinese, traditional characters included.
TEST_F(EncodingZeroTitles, RealLatinOneTitlesKeepTheirAccents) {
  for (const auto table : vexan::testing::kLatinTitleTables)
    expect_read_as_written("latin1", table);
}

TEST_F(EncodingZeroTitles, RealGbkTitlesReadAsChinese) {
  for (const auto table : vexan::testing::kChineseTitleTables) expect_read_as_written("gbk", table);
}

class LatinOneFiles : public testing::EncodedSongFixture {};

// eyeD3 writes Latin-1 text under encoding 0, as the format intends.
TEST_F(LatinOneFiles, KeepTheirAccents) {
  if (!tool_available("eyeD3")) GTEST_SKIP() << "eyeD3 is not installed";
  const auto path = encode("latin", 44100, 2, 1, 128, 's');
  const std::string command = "eyeD3 --to-v2.3 --encoding latin1 -t 'Café Déjà vu' -a 'Pokémon' " +
                              shell_quoted(path.string());
  ASSERT_TRUE(run_quietly(command)) << command;
  const Id3Tags tags = read_id3_tags(read_whole_file(path));
  EXPECT_EQ(tags.title, "Café Déjà vu");
  EXPECT_EQ(tags.artist, "Pokémon");
}

}  // namespace
}  // namespace vexan::core
