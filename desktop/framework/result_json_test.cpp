/*
 * Pins the exact JSON text that the page gets for the result types. Each case builds a value with
 * to_json, writes it with to_compact_json and compares it with a literal, so both steps are tested
 * together. A second test covers texts that are not valid UTF-8.
 */
#include "desktop/framework/result_json.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "desktop/framework/json_text.h"

namespace vexan::desktop {
namespace {

// Comparing texts catches a missing, renamed or moved key and any stray blank; a changed field
// order has to be followed here.
TEST(ResultJson, EveryResultTypeIsCompactWithItsKeysInDeclarationOrder) {
  // The name holds backslashes and quotes to exercise escaping, and the title is non-ASCII, which
  // must come out unescaped. The bit rate is a stored word: 192 kbps << 7 = 24576.
  const SongEntry song{.file_no = 12,
                       .size = 4194304,
                       .time = 180,
                       .name = "D:\\a \"b\".mp3",
                       .title = "标题",
                       .artist = "x",
                       .album = "",
                       .bit_rate = 24576,
                       .mem_unit = 1};
  // Reused inside the list and detail cases below. It goes in as a format argument, so its braces
  // stay single, while those of the surrounding format strings are doubled.
  const char* song_json =
      R"({"file_no":12,"size":4194304,"time":180,"name":"D:\\a \"b\".mp3","title":"标题",)"
      R"("artist":"x","album":"","bit_rate":24576,"mem_unit":1})";
  // The two details swap their optional parts: one has technical data and no cover, the other a
  // cover and no technical data. The uploads take file_no to both ends, 4294967295 and -1.
  const struct {
    Json value;
    std::string text;
  } cases[] = {
      {to_json(song), song_json},
      {to_json(std::vector<SongEntry>{}), "[]"},
      {to_json(std::vector<SongEntry>{song, song}), fmt::format("[{0},{0}]", song_json)},
      {to_json(ConnectionStatus{true, "Rio S-Series"}),
       R"({"connected":true,"model":"Rio S-Series"})"},
      {to_json(UsbDeviceInfo{"0x045a", "0x5005", 0x045A, 0x5005, "Rio", "", true}),
       R"({"vid":"0x045a","pid":"0x5005","vid_num":1114,"pid_num":20485,"name":"Rio",)"
       R"("manufacturer":"","is_diamond":true})"},
      {to_json(StorageInfo{1, true, 67108864, 42321032, 24787832,
                           "40.4MB used / 23.6MB free / 64.0MB total"}),
       R"({"mem_unit":1,"present":true,"size":67108864,"used":42321032,"free":24787832,)"
       R"("size_formatted":"40.4MB used / 23.6MB free / 64.0MB total"})"},
      {to_json(SongDetail{.basic = song,
                          .technical = TechnicalInfo{215, 44100, 128, 3, 2},
                          .id3 = Id3Info{"标题", "x", "", "", "", "", ""},
                          .cover_art = std::nullopt,
                          .mod_date = 1650000000}),
       fmt::format(R"({{"basic":{},"technical":{{"duration":215,"sample_rate":44100,)"
                   R"("bit_rate":128,"layer":3,"channels":2}},"id3":{{"title":"标题",)"
                   R"("artist":"x","album":"","year":"","genre":"","track":"","composer":""}},)"
                   R"("cover_art":null,"mod_date":1650000000}})",
                   song_json)},
      {to_json(SongDetail{.basic = song,
                          .technical = std::nullopt,
                          .id3 = {},
                          .cover_art = std::vector<std::uint8_t>{255, 216},
                          .mod_date = 0}),
       fmt::format(R"({{"basic":{},"technical":null,"id3":{{"title":"","artist":"",)"
                   R"("album":"","year":"","genre":"","track":"","composer":""}},)"
                   R"("cover_art":[255,216],"mod_date":0}})",
                   song_json)},
      {to_json(BatchUploadResult{"/m/a.mp3", true, 4294967295, ""}),
       R"({"path":"/m/a.mp3","success":true,"file_no":4294967295,"error":""})"},
      {to_json(BatchUploadResult{"/m/b.mp3", false, -1, "读取文件失败: x"}),
       R"({"path":"/m/b.mp3","success":false,"file_no":-1,"error":"读取文件失败: x"})"},
      {to_json(TransferProgress{16384, 40000}), R"({"transferred":16384,"total":40000})"},
      {to_json(RenameProgress{1, 3, "（跳过）", "转拼音"}),
       R"({"current":1,"total":3,"current_title":"（跳过）","phase":"转拼音"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_compact_json(c.value), c.text);
}

TEST(ResultJson, InvalidUtf8BecomesReplacementCharacters) {
  SongEntry song;
  // 0xff can't occur in UTF-8, and 0xc3 opens a two-byte sequence that the end of the text cuts
  // off. They count as two bad sequences, so two replacement characters are expected.
  song.title = "a\xff\xc3";
  // The middle piece is an ordinary literal because \xEF would stay plain characters in a raw
  // string.
  EXPECT_EQ(to_compact_json(to_json(song)),
            R"({"file_no":0,"size":0,"time":0,"name":"","title":"a)"
            "\xEF\xBF\xBD\xEF\xBF\xBD"
            R"(","artist":"","album":"","bit_rate":0,"mem_unit":0})");
}

}  // namespace
}  // namespace vexan::desktop
