/*
 * Checks the upload record built from tags made in memory, file names and a fixed clock. The tests
 * cover a worked example, tag sizes around each limit, the record name prefix, the title taken
 * from the file name, the reach of the title options and the clock's range. Tests that pass no
 * clock run on the system one and so leave mod_date unchecked.
 */
#include "core/id3/upload_record.h"

#include <gtest/gtest.h>

#include "core/id3/id3_test_tag.h"
#include "testing/fake_time.h"

namespace vexan::core {
namespace {

using testing::ByteVector;
using testing::id3_frame;
using testing::id3_tag;
using testing::utf8_text;
using vexan::testing::FixedClock;

const UploadTextOptions kStripAndSlug{true, true, true, true, true, {}};

// total_length counts the tag too, so the audio part is total_length less the tag's own size.
ByteVector with_audio(ByteVector data, std::size_t total_length) {
  data.resize(total_length, 0x55);
  return data;
}

TEST(PrepareUploadRecord, WorkedExample) {
  const auto tag = id3_tag({id3_frame("TIT2", utf8_text("赛马 (Live)"))}, 2048);
  // Each size byte carries seven bits, so 2048 is 16 times 128 and puts 0x10 in the third of the
  // four size bytes.
  ASSERT_EQ(tag[8], 0x10);
  const auto data = with_audio(tag, 5'000'000);
  const auto prepared =
      prepare_upload_record(data, "a.mp3", kStripAndSlug, FixedClock::at_unix_seconds(1700000000));
  EXPECT_EQ(prepared.id3v2_size, 2058u);
  // 5,000,000 bytes less the 2048-byte body and its 10-byte header leave 4,997,942.
  EXPECT_EQ(prepared.file.size, 4'997'942u);
  EXPECT_EQ(prepared.file.name, "D:\\a.mp3");
  EXPECT_EQ(prepared.file.title, "Sai-Ma");

  RioFile expected;
  expected.name = "D:\\a.mp3";
  expected.title = "Sai-Ma";
  expected.size = 4'997'942;
  expected.mod_date = 1700000000;
  expected.type = kFileTypeMpg3;
  EXPECT_EQ(prepared.file, expected);
}

TEST(PrepareUploadRecord, TagBoundaries) {
  struct Case {
    ByteVector data;
    std::uint64_t id3v2_size;
    std::uint32_t size;
  };
  const auto empty_tag = id3_tag({});
  // At exactly kId3MaxTagSize the tag is still accepted, because the size check rejects only
  // greater values.
  auto limit_tag = id3_tag({}, 0x1000000);
  // One above the largest accepted size, so the header is ignored and the whole data counts as
  // audio.
  auto over_limit = id3_tag({}, 0x1000001);
  const ByteVector nine{'I', 'D', '3', 3, 0, 0, 0, 0, 0};
  auto one_short = id3_tag({}, 100);
  // The header claims 110 bytes in all and 109 remain, so the tag is not whole and nothing is
  // skipped.
  one_short.resize(one_short.size() - 1);
  const std::vector<Case> cases{
      {nine, 0, 9},
      {with_audio(empty_tag, 1000), 10, 990},
      {with_audio(limit_tag, limit_tag.size() + 1), 0x1000000 + 10, 1},
      {over_limit, 0, static_cast<std::uint32_t>(over_limit.size())},
      {id3_tag({}, 100), 110, 0},
      {one_short, 0, 109},
      {ByteVector(20, 0x11), 0, 20},
  };
  for (const auto& c : cases) {
    const auto prepared = prepare_upload_record(c.data, "x.mp3", {});
    EXPECT_EQ(prepared.id3v2_size, c.id3v2_size) << c.data.size();
    EXPECT_EQ(prepared.file.size, c.size) << c.data.size();
  }
}

TEST(PrepareUploadRecord, RecordNamePrefix) {
  const std::pair<const char*, const char*> cases[] = {{"D:\\x.mp3", "D:\\x.mp3"},
                                                       {"d:\\x.mp3", "D:\\d:\\x.mp3"},
                                                       {"x.mp3", "D:\\x.mp3"},
                                                       {"", "D:\\"}};
  for (const auto& [name, record_name] : cases) {
    EXPECT_EQ(prepare_upload_record(ByteVector{}, name, {}).file.name, record_name);
  }
}

TEST(PrepareUploadRecord, TitleFromTheStemWhenTheTagHasNone) {
  const std::pair<const char*, const char*> cases[] = {
      {"My Song.mp3", "My Song"},
      {"a.b.mp3", "a.b"},
      {".mp3", ".mp3"},
      {"song", "song"},
      {"dir/sub\\x.mp3", "x"},
      {"D:\\x.mp3", "x"},
      {"C:y.mp3", "y"},
      {"dir/", "dir"},
      {"..", ""},
      {"", ""},
      {"dir/./z.mp3/.", "z"},
  };
  for (const auto& [name, title] : cases) {
    EXPECT_EQ(prepare_upload_record(ByteVector{1, 2, 3}, name, {}).file.title, title) << name;
  }
  // A tag title that decodes to the empty text falls back to the stem too.
  const auto empty_title =
      id3_tag({id3_frame("TIT2", utf8_text("Old")), id3_frame("TIT2", utf8_text(""))});
  // The later, empty TIT2 frame has to replace "Old"; were the first one kept, the title would be
  // "Old" and not the stem.
  EXPECT_EQ(prepare_upload_record(empty_title, "My Song.mp3", {}).file.title, "My Song");
}

TEST(PrepareUploadRecord, OptionsTouchOnlyTheTitle) {
  const auto tag = id3_tag(
      {id3_frame("TPE1", utf8_text("歌手 (Live)")), id3_frame("TALB", utf8_text("专辑 FLAC"))});
  // The tag has no TIT2 frame, so the title starts as the stem "赛马 [MV]"; stripping removes the
  // bracketed part and the slug step gives "Sai-Ma".
  const auto prepared = prepare_upload_record(tag, "赛马 [MV].mp3", kStripAndSlug);
  EXPECT_EQ(prepared.file.title, "Sai-Ma");
  EXPECT_EQ(prepared.file.name, "D:\\赛马 [MV].mp3");
  EXPECT_EQ(prepared.file.artist, "歌手 (Live)");
  EXPECT_EQ(prepared.file.album, "专辑 FLAC");
  // Without "applyStrip" the strip flags do nothing.
  const UploadTextOptions tags_only{false, false, false, false, true, {}};
  EXPECT_EQ(prepare_upload_record(tag, "a FLAC.mp3", tags_only).file.title, "a FLAC");
  // A title the strip rule empties stays empty.
  const UploadTextOptions strip{false, true, true, true, true, {}};
  EXPECT_EQ(prepare_upload_record(tag, "【MV】.mp3", strip).file.title, "");
}

TEST(PrepareUploadRecord, ClockBefore1970GivesZeroAndLaterTimesKeepLow32Bits) {
  EXPECT_EQ(
      prepare_upload_record(ByteVector{}, "a", {}, FixedClock::at_unix_seconds(-5)).file.mod_date,
      0u);
  // 0x100000007 is 2 to the power 32 plus 7, so 7 is left.
  EXPECT_EQ(prepare_upload_record(ByteVector{}, "a", {}, FixedClock::at_unix_seconds(0x100000007))
                .file.mod_date,
            7u);
}

}  // namespace
}  // namespace vexan::core
