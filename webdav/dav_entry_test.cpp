/*
 * Pins the exact text that WebDAV answers are built from: entity tags, dates, one XML response and
 * a whole multistatus. The tests make entries with dav_entry_dir and dav_entry_song, replace the
 * date where a full response is spelled out, and compare whole strings, blank lines included. The
 * multistatus test takes its expected text from render_dav_response, so it leans on the two
 * response tests before it.
 */
#include "webdav/dav_entry.h"

#include <gtest/gtest.h>

namespace vexan::webdav {
namespace {

// The empty path gives the start value itself. For "/" that value times the 64-bit FNV prime is
// 12638153115695167455 modulo 2^64, and adding byte 47 gives 12638153115695167502; an XOR in place
// of the addition would give another number.
TEST(DavPathHash, AddsEachByteAfterTheMultiply) {
  EXPECT_EQ(dav_path_hash("/"), 12638153115695167502ull);
  EXPECT_EQ(dav_path_hash("/歌曲/"), 16979760967710904701ull);
  EXPECT_EQ(dav_path_hash("abc"), 15751086913964468521ull);
  EXPECT_EQ(dav_path_hash(""), 14695981039346656037ull);
}

// 2000 is a leap year because 400 divides it, while 2100 is not, so there 1 March follows 28
// February. 1704067199 is the last second before 2024.
TEST(FormatHttpDate, WritesTheFixedLengthForm) {
  EXPECT_EQ(format_http_date(0), "Thu, 01 Jan 1970 00:00:00 GMT");
  EXPECT_EQ(format_http_date(951782400), "Tue, 29 Feb 2000 00:00:00 GMT");
  EXPECT_EQ(format_http_date(1704067199), "Sun, 31 Dec 2023 23:59:59 GMT");
  EXPECT_EQ(format_http_date(4107542400), "Mon, 01 Mar 2100 00:00:00 GMT");
}

TEST(HttpDate, StaysTheSameForTheWholeProcess) {
  const std::string first = http_date();
  EXPECT_EQ(http_date(), first);
  EXPECT_EQ(dav_entry_dir("/", "/").last_modified, first);
}

TEST(RenderDavResponse, FolderHasTwoBlankLinesAndItsHashTag) {
  DavEntry root = dav_entry_dir("/", "/");
  EXPECT_EQ(root.etag, "\"dir-12638153115695167502\"");
  // The factory's date depends on when the process first asked for it, so a fixed one makes the
  // text comparable.
  root.last_modified = "Thu, 01 Jan 1970 00:00:00 GMT";
  EXPECT_EQ(render_dav_response(root),
            "  <D:response>\n"
            "    <D:href>/</D:href>\n"
            "    <D:propstat>\n"
            "      <D:prop>\n"
            "        <D:resourcetype><D:collection/></D:resourcetype>\n"
            "        <D:displayname>/</D:displayname>\n"
            "        \n"
            "        \n"
            "        <D:getlastmodified>Thu, 01 Jan 1970 00:00:00 GMT</D:getlastmodified>\n"
            "        <D:getetag>\"dir-12638153115695167502\"</D:getetag>\n"
            "      </D:prop>\n"
            "      <D:status>HTTP/1.1 200 OK</D:status>\n"
            "    </D:propstat>\n"
            "  </D:response>\n");
}

TEST(RenderDavResponse, SongIsPercentEncodedAndNamesAreEscaped) {
  DavEntry song = dav_entry_song("/歌曲/SD卡/a b&%.mp3", "R&B <Live> 'x\"", 4000000, 12);
  EXPECT_EQ(song.etag, "\"file-12-4000000\"");
  // The date is written as it stands, so a single letter will do.
  song.last_modified = "D";
  // The two escapings differ: "&" becomes "%26" in the href but "&amp;" in the display name.
  EXPECT_EQ(render_dav_response(song),
            "  <D:response>\n"
            "    <D:href>/%E6%AD%8C%E6%9B%B2/SD%E5%8D%A1/a%20b%26%25.mp3</D:href>\n"
            "    <D:propstat>\n"
            "      <D:prop>\n"
            "        <D:resourcetype></D:resourcetype>\n"
            "        <D:displayname>R&amp;B &lt;Live&gt; 'x\"</D:displayname>\n"
            "        <D:getcontentlength>4000000</D:getcontentlength>\n"
            "        <D:getcontenttype>audio/mpeg</D:getcontenttype>\n"
            "        <D:getlastmodified>D</D:getlastmodified>\n"
            "        <D:getetag>\"file-12-4000000\"</D:getetag>\n"
            "      </D:prop>\n"
            "      <D:status>HTTP/1.1 200 OK</D:status>\n"
            "    </D:propstat>\n"
            "  </D:response>\n");
}

TEST(RenderMultistatus, SelfOnlyLeavesTheChildrenOut) {
  const DavEntry self = dav_entry_dir("/歌曲/", "歌曲");
  const std::vector<DavEntry> children{dav_entry_dir("/歌曲/SD卡/", "SD卡")};
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:multistatus xmlns:D=\"DAV:\">\n";
  EXPECT_EQ(render_multistatus(self, children, true),
            head + render_dav_response(self) + "</D:multistatus>\n");
  // Without children the flag makes no difference to the document.
  EXPECT_EQ(render_multistatus(self, {}, false), render_multistatus(self, children, true));
  EXPECT_EQ(
      render_multistatus(self, children, false),
      head + render_dav_response(self) + render_dav_response(children[0]) + "</D:multistatus>\n");
}

TEST(StripDevicePrefix, RemovesOneUpperCasePrefixOnly) {
  // The last case shows that the prefix is taken off once, not repeatedly.
  const std::pair<std::string, std::string> cases[] = {
      {"D:\\a.mp3", "a.mp3"}, {"d:\\a.mp3", "d:\\a.mp3"},
      {"D:a.mp3", "D:a.mp3"}, {"a.mp3", "a.mp3"},
      {"D:\\", ""},           {"D:\\D:\\a.mp3", "D:\\a.mp3"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(strip_device_prefix(name), expected);
}

}  // namespace
}  // namespace vexan::webdav
