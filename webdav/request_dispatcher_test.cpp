/*
 * Sends whole requests through the dispatcher and checks the answers, the files the simulated
 * player then holds, and what the requests cost on the wire. A test stores songs and playlists,
 * issues requests with the fixture's helper, and reads the player back through its records and
 * playlist data. Requests within a test share one listing cache, one set of locks and one clock,
 * so their order matters: a listing warms the cache for the next request, and a change makes it
 * stale. Cache claims are proved by wire counts, which have to be taken after the setup and just
 * before the request under test. Expiry is driven by advancing the fixture's clock rather than by
 * waiting.
 */
#include "webdav/request_dispatcher.h"

#include <algorithm>
#include <future>
#include <optional>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/protocol/file_record.h"
#include "testing/byte_pattern.h"
#include "testing/log_capture.h"
#include "testing/mpeg_audio.h"
#include "webdav/webdav_test_fixture.h"

namespace vexan::webdav {
namespace {

using namespace std::chrono_literals;
using Headers = std::vector<std::pair<std::string, std::string>>;
using testing::body_text;
using testing::bytes_of;
using vexan::testing::byte_pattern;
using vexan::testing::kShortestMpegAudio;
using vexan::testing::mpeg_audio;

// Headers are compared as an ordered list, so Content-Type has to be added before DAV, as the
// dispatcher does for a rendered listing.
const Headers kMultistatusHeaders{{"Content-Type", "application/xml; charset=utf-8"},
                                  {"DAV", "1, 2"}};

// Adds two readers to the shared fixture: one reduces a multistatus to its paths so that members
// and their order can be compared at once, the other shows what the player itself has stored about
// a file.
class Dispatcher : public testing::DavTest {
 protected:
  // The response elements' hrefs, in document order.
  static std::vector<std::string> hrefs(const DavResponse& response) {
    std::vector<std::string> found;
    const std::string text = body_text(response);
    // A plain text scan, so an answer without a multistatus, such as a 404 text, yields an empty
    // list. In a listing the folder's own href comes first and its members follow, which is why
    // the sizes checked below are one more than the number of members.
    for (std::size_t at = text.find("<D:href>"); at != std::string::npos;
         at = text.find("<D:href>", at + 1)) {
      // The opening tag is 8 characters long, so the path starts at at + 8 and runs up to the
      // closing tag found from there.
      const std::size_t start = at + 8;
      found.push_back(text.substr(start, text.find("</D:href>", start) - start));
    }
    return found;
  }
  core::RioFile record_of(std::uint8_t unit, std::uint32_t file_no) const {
    // The file must exist on that unit and its record must parse, because both results are
    // unwrapped at once. Tests therefore take the number from add_song, add_playlist or
    // player.files.
    return core::parse_rio_file(player.file(unit, file_no)->record).value();
  }
};

TEST_F(Dispatcher, OptionsAndUnservedMethodsNeedNoDevice) {
  // With the player unplugged, a branch that went to the device would answer 503, so the 200 and
  // the 405s below show that these answers are settled before the device is asked for.
  unplug();
  const DavResponse options = request("OPTIONS", "/anything");
  EXPECT_EQ(options.status, 200);
  EXPECT_EQ(options.headers,
            (Headers{{"DAV", "1, 2"},
                     {"Allow",
                      "OPTIONS, PROPFIND, PROPPATCH, GET, HEAD, PUT, DELETE, MKCOL, LOCK, UNLOCK"},
                     {"MS-Author-Via", "DAV"}}));
  EXPECT_TRUE(options.body.empty());
  // Method names are matched by their exact text: lower-case "options" and "lock" fall through to
  // the same 405 as methods the share does not serve.
  for (const char* method : {"options", "lock", "COPY", "MOVE", "POST"}) {
    const DavResponse refused = request(method, "/");
    EXPECT_EQ(refused.status, 405) << method;
    EXPECT_EQ(
        refused.headers,
        (Headers{{"Allow",
                  "OPTIONS, PROPFIND, PROPPATCH, GET, HEAD, PUT, DELETE, MKCOL, LOCK, UNLOCK"}}));
    EXPECT_TRUE(refused.body.empty());
  }
}

TEST_F(Dispatcher, DepthInfinityIsRefusedBeforeAnythingElse) {
  unplug();
  // The path is unknown and the player is gone, yet the answer is 403: the depth is judged before
  // the side files, the cache, the path and the device.
  const DavResponse refused = request("PROPFIND", "/nowhere", "infinity");
  EXPECT_EQ(refused.status, 403);
  EXPECT_TRUE(refused.headers.empty());
  EXPECT_EQ(body_text(refused), "Depth: infinity not supported");
  // The capital letter makes this a different text from "infinity", so it passes the refusal,
  // counts as not "0" and goes on to the device, where the missing player gives 503.
  EXPECT_EQ(request("PROPFIND", "/nowhere", "Infinity").status, 503) << "served like depth 1";
}

TEST_F(Dispatcher, WithoutAPlayerEveryDeviceRequestIs503EvenWhereItWouldBe403) {
  unplug();
  // The table mixes paths that would work with a player and paths that would be refused even then,
  // such as GET on the root or DELETE of the read-only folder. They share one answer because the
  // device is asked for before the path is judged.
  const std::pair<const char*, const char*> requests[] = {
      {"PROPFIND", "/歌曲/内置存储/"},
      {"PROPFIND", "/elsewhere"},
      {"GET", "/"},
      {"HEAD", "/歌曲/SD卡/a.mp3"},
      {"PUT", "/"},
      {"DELETE", "/歌曲/_全部歌曲"},
      {"MKCOL", "/歌曲/x"},
  };
  for (const auto& [method, url] : requests) {
    const DavResponse answer = request(method, url, "1", bytes_of("x"));
    EXPECT_EQ(answer.status, 503) << method << " " << url;
    EXPECT_EQ(body_text(answer), "设备未连接");
    EXPECT_TRUE(answer.headers.empty());
  }
}

TEST_F(Dispatcher, DeviceRequestsWaitForTheLockWhileCachedOnesDoNot) {
  add_song(0, "D:\\a.mp3", byte_pattern(10));
  ASSERT_EQ(request("PROPFIND", "/歌曲/内置存储/").status, 207);
  // The lease sits in an optional so that it can be given back in the middle of the test, while
  // the GET on the other thread is still waiting for it.
  std::optional<core::DeviceLease> held(device->lock());
  EXPECT_EQ(request("PROPFIND", "/歌曲/内置存储/a.mp3", "0").status, 207)
      << "answered from the cached folder without the lock";
  // This request needs the device lock the test thread is holding, so it has to run on a thread of
  // its own; issued here it would never return.
  auto waiting =
      std::async(std::launch::async, [&] { return request("GET", "/歌曲/内置存储/a.mp3"); });
  // A timeout is the wanted result: after 200 ms the GET has still not answered, which shows it is
  // waiting for the lease rather than reading the player alongside its holder.
  EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout);
  // The lease must go before get() is called, or both threads would wait for each other for good.
  held.reset();
  EXPECT_EQ(waiting.get().status, 200);
}

TEST_F(Dispatcher, RootAndSongsFolderComeFromConstants) {
  const DavResponse root = request("PROPFIND", "/");
  EXPECT_EQ(root.status, 207);
  EXPECT_EQ(root.headers, kMultistatusHeaders);
  // The root itself comes first, then its two fixed folders, percent-encoded as UTF-8 and with a
  // trailing slash because they are folders.
  EXPECT_EQ(hrefs(root),
            (std::vector<std::string>{"/", "/%E6%AD%8C%E6%9B%B2/", "/%E6%AD%8C%E5%8D%95/"}));
  player.remove_sd_card();
  const DavResponse songs = request("PROPFIND", "/歌曲");
  // Four hrefs are the folder itself and three fixed children. Taking the card out first shows
  // that the list does not depend on what the player holds.
  EXPECT_EQ(hrefs(songs).size(), 4u) << "the SD card folder is always shown";
  EXPECT_EQ(wire_calls(), 0u);
}

TEST_F(Dispatcher, StorageListingShowsSongsWithoutPrefixAndNoPlaylists) {
  add_song(0, "D:\\a b.mp3", byte_pattern(100));
  add_song(0, "plain.mp3", byte_pattern(50));
  add_playlist(0, "list", {});
  const DavResponse listed = request("PROPFIND", "/歌曲/内置存储/");
  ASSERT_EQ(listed.status, 207) << body_text(listed);
  EXPECT_EQ(hrefs(listed),
            (std::vector<std::string>{
                "/%E6%AD%8C%E6%9B%B2/%E5%86%85%E7%BD%AE%E5%AD%98%E5%82%A8/",
                "/%E6%AD%8C%E6%9B%B2/%E5%86%85%E7%BD%AE%E5%AD%98%E5%82%A8/a%20b.mp3",
                "/%E6%AD%8C%E6%9B%B2/%E5%86%85%E7%BD%AE%E5%AD%98%E5%82%A8/plain.mp3"}));
  EXPECT_NE(body_text(listed).find("<D:getcontentlength>100</D:getcontentlength>"),
            std::string::npos);

  const DavResponse playlists = request("PROPFIND", "/歌单/");
  EXPECT_EQ(hrefs(playlists).back(), "/%E6%AD%8C%E5%8D%95/list/");
}

TEST_F(Dispatcher, DepthZeroWritesOnlyTheFolderButCachesItsChildren) {
  add_song(1, "D:\\a.mp3", byte_pattern(10));
  // Depth 0 decides which document is sent, not what is kept: the whole listing, children
  // included, goes into the cache. The file manager's usual next step, listing the folder or
  // asking for one song, then costs nothing.
  const DavResponse self_only = request("PROPFIND", "/歌曲/SD卡/", "0");
  EXPECT_EQ(hrefs(self_only).size(), 1u);
  // Taken after the cache has been filled, so the two requests that follow have to leave it
  // unchanged.
  const std::size_t calls = wire_calls();

  EXPECT_EQ(hrefs(request("PROPFIND", "/歌曲/SD卡/", "1")).size(), 2u);
  // The song's own path was never listed; the answer comes from looking it up among the children
  // of its cached folder.
  const DavResponse child = request("PROPFIND", "/歌曲/SD卡/a.mp3", "0");
  EXPECT_EQ(child.status, 207);
  EXPECT_EQ(hrefs(child), (std::vector<std::string>{"/%E6%AD%8C%E6%9B%B2/SD%E5%8D%A1/a.mp3"}));
  EXPECT_EQ(wire_calls(), calls) << "both answered from the cache";

  // The cache key is the percent-decoded URL as it was sent, without evening out the trailing
  // slash, so this spelling misses and the player is read.
  request("PROPFIND", "/歌曲/SD卡", "1");
  EXPECT_GT(wire_calls(), calls) << "a key without the trailing slash is another key";
}

TEST_F(Dispatcher, CachedListingOutlivesTheDeviceForTenSecondsOnly) {
  add_song(0, "D:\\a.mp3", byte_pattern(10));
  ASSERT_EQ(request("PROPFIND", "/歌曲/内置存储/").status, 207);
  unplug();
  // Nine seconds and then one more make exactly ten, the first moment the listing is stale. The
  // request at nine seconds must not extend its life, or the last one would still be answered from
  // the cache. With the player unplugged, going past the cache shows up as 503.
  clock.advance(9s);
  EXPECT_EQ(request("PROPFIND", "/歌曲/内置存储/").status, 207);
  clock.advance(1s);
  EXPECT_EQ(request("PROPFIND", "/歌曲/内置存储/").status, 503);
}

TEST_F(Dispatcher, FailedListingsAre404WithTheirText) {
  add_song(0, "D:\\a.mp3", byte_pattern(10));
  // No folder has been listed beforehand, so these answers come from reading the player and not
  // from the cache. In the last case both the playlist and the song are missing, and the playlist
  // is the one reported.
  const std::pair<const char*, const char*> cases[] = {
      {"/elsewhere", "路径未找到"},
      {"/歌曲/内置存储/b.mp3", "文件未找到: b.mp3"},
      {"/歌单/none", "歌单未找到: none"},
      {"/歌单/none/a.mp3", "歌单未找到: none"},
  };
  for (const auto& [url, text] : cases) {
    const DavResponse answer = request("PROPFIND", url, "0");
    EXPECT_EQ(answer.status, 404) << url;
    EXPECT_EQ(body_text(answer), text);
  }
}

TEST_F(Dispatcher, GetAnswersTheWholeSongByteForByteAndHeadItsSize) {
  const core::Bytes song = byte_pattern(40000);
  const std::uint32_t file_no = add_song(1, "D:\\a b.mp3", song);
  // The song lies on the card, so the entry names it by its bare file number. Songs in internal
  // memory are entered as their number plus 0x4000, and the GET through the playlist has to
  // resolve the bare number to the card.
  add_playlist(0, "mix", {{file_no, {0, 0, 1}}});
  for (const char* method : {"GET", "HEAD"}) {
    // The first URL has an escaped space and a query string, the second a raw space: the query
    // must be cut off and both spellings must lead to the same stored name.
    for (const char* url : {"/歌曲/SD卡/a%20b.mp3?x=1", "/歌单/mix/a b.mp3"}) {
      const DavResponse answer = request(method, url, "0");
      ASSERT_EQ(answer.status, 200) << method << " " << url << ": " << body_text(answer);
      EXPECT_EQ(answer.headers, (Headers{{"Content-Type", "audio/mpeg"}}));
      if (std::string_view(method) == "GET") {
        EXPECT_EQ(answer.body, song);
      } else {
        // The song's record says its size; the song itself is not read.
        EXPECT_TRUE(answer.body.empty());
        // A HEAD answer carries the size beside the empty body, so the length a GET would have can
        // still be announced.
        EXPECT_EQ(answer.announced_length, song.size());
      }
    }
  }
}

TEST_F(Dispatcher, GetRefusesFoldersAndMissesNames) {
  add_song(0, "D:\\A.mp3", byte_pattern(10));
  add_playlist(0, "mix", {});
  // Names are matched with their case, so a.mp3 misses the stored A.mp3. The all-songs folder
  // refuses GET even for a song that exists. In the last case the song is on the player but not in
  // the playlist, and being in the playlist is what counts there.
  const struct {
    const char* url;
    std::uint16_t status;
    const char* text;
  } cases[] = {
      {"/", 403, "该路径不支持 GET"},
      {"/歌曲/SD卡/", 403, "该路径不支持 GET"},
      {"/歌曲/_全部歌曲/A.mp3", 403, "该路径不支持 GET"},
      {"/歌单/mix", 403, "该路径不支持 GET"},
      {"/歌曲/内置存储/a.mp3", 404, "文件未找到"},
      {"/歌单/other/A.mp3", 404, "歌单未找到"},
      {"/歌单/mix/A.mp3", 404, "歌曲未找到"},
  };
  for (const auto& c : cases) {
    const DavResponse answer = request("GET", c.url);
    EXPECT_EQ(answer.status, c.status) << c.url;
    EXPECT_EQ(body_text(answer), c.text) << c.url;
  }
}

TEST_F(Dispatcher, PutAddsANewSongAndDropsTheStaleListing) {
  // Caches the folder while it is still empty. Without the PUT making that listing stale, the
  // folder would be listed below with one href instead of two.
  ASSERT_EQ(request("PROPFIND", "/歌曲/内置存储/").status, 207);
  const core::Bytes song = mpeg_audio(20000);
  const DavResponse put = request("PUT", "/歌曲/内置存储/new%20one.mp3", "1", song);
  EXPECT_EQ(put.status, 201) << body_text(put);
  EXPECT_TRUE(put.body.empty());
  const auto files = player.files(0);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].data, song);
  EXPECT_EQ(record_of(0, files[0].file_no).name, "D:\\new one.mp3");
  EXPECT_EQ(hrefs(request("PROPFIND", "/歌曲/内置存储/")).size(), 2u);

  // The URL ends at the storage folder, so there is no separate file name: the last path part
  // serves as the name, and the song is stored on the card as D:\SD卡.
  ASSERT_EQ(request("PUT", "/歌曲/SD卡", "1", song).status, 201);
  EXPECT_EQ(record_of(1, player.files(1).at(0).file_no).name, "D:\\SD卡");
}

TEST_F(Dispatcher, PutOntoASongReplacesItAndItsPlaylistEntriesFollow) {
  const std::uint32_t old_song = add_song(0, "D:\\a.mp3", byte_pattern(10));
  const std::uint32_t other = add_song(0, "D:\\b.mp3", byte_pattern(11));
  // The old song is entered in a playlist on each unit, always as its number plus 0x4000 because
  // it lies in internal memory. Both playlists have to be rewritten, whichever unit holds them; a
  // playlist left alone would keep pointing at a number that no longer exists.
  const std::uint32_t internal_list =
      add_playlist(0, "mix", {{old_song + 0x4000, {0, 0, 0}}, {other + 0x4000, {0, 0, 0}}});
  const std::uint32_t card_list = add_playlist(1, "card", {{old_song + 0x4000, {0, 0, 1}}});
  ASSERT_EQ(request("PROPFIND", "/歌曲/内置存储/").status, 207);
  const core::Bytes fresh = mpeg_audio(300, 13);
  const DavResponse put = request("PUT", "/歌曲/内置存储/a.mp3", "1", fresh);
  ASSERT_EQ(put.status, 201) << body_text(put);

  // Collected by name rather than by number: the new copy gets a number of its own, so a leftover
  // old copy would show up here as a second entry.
  std::vector<std::uint32_t> named_a;
  for (const auto& file : player.files(0)) {
    if (record_of(0, file.file_no).name == "D:\\a.mp3") named_a.push_back(file.file_no);
  }
  ASSERT_EQ(named_a.size(), 1u) << "one song of that name remains";
  const std::uint32_t new_song = named_a[0];
  EXPECT_NE(new_song, old_song);
  EXPECT_EQ(player.file(0, new_song)->data, fresh);
  EXPECT_FALSE(player.file(0, old_song).has_value());
  // Just the number of the replaced song changes. The other entry, the order and the three bytes
  // after each number have to come through the rewrite as they were.
  EXPECT_EQ(
      core::parse_fidl(player.file(0, internal_list)->data).value(),
      (std::vector<core::FidlEntry>{{new_song + 0x4000, {0, 0, 0}}, {other + 0x4000, {0, 0, 0}}}));
  EXPECT_EQ(core::parse_fidl(player.file(1, card_list)->data).value(),
            (std::vector<core::FidlEntry>{{new_song + 0x4000, {0, 0, 1}}}));
  const DavResponse get = request("GET", "/歌曲/内置存储/a.mp3");
  EXPECT_EQ(get.body, fresh) << "the new bytes are served";
  const std::string listing = body_text(request("PROPFIND", "/歌曲/内置存储/"));
  EXPECT_NE(listing.find("<D:getcontentlength>300</D:getcontentlength>"), std::string::npos);
}

TEST_F(Dispatcher, APutWhoseConditionsFailIs412AndWritesNothing) {
  const std::uint32_t song = add_song(0, "D:\\a.mp3", byte_pattern(10));
  // A tag is made of the file number and the size: song 7 with 10 bytes would be "file-7-10",
  // quotes included. A new copy has another number and so another tag, even at the same size.
  const std::string tag = fmt::format("\"file-{}-10\"", song);
  // If-None-Match fails when the name is taken, either through "*" or through the current tag.
  // If-Match fails when the tag is another one or when there is no such song, and for a missing
  // name even "*" fails.
  const struct {
    const char* url;
    std::string if_match;
    std::string if_none_match;
    std::uint16_t status;
  } cases[] = {
      {"/歌曲/内置存储/a.mp3", "", "*", 412},
      {"/歌曲/内置存储/a.mp3", "\"file-999-10\"", "", 412},
      {"/歌曲/内置存储/new.mp3", "*", "", 412},
      {"/歌曲/内置存储/new.mp3", tag, "", 412},
      {"/歌曲/内置存储/a.mp3", "", tag, 412},
  };
  const core::Bytes body = mpeg_audio(50);
  for (const auto& c : cases) {
    // The number of calls so far doubles as the position in the wire log from which this case's
    // own events start.
    const std::size_t calls = wire_calls();
    const DavResponse answer = request(DavRequest{.method = "PUT",
                                                  .url = c.url,
                                                  .body = body,
                                                  .if_match = c.if_match,
                                                  .if_none_match = c.if_none_match});
    EXPECT_EQ(answer.status, c.status) << c.url << " " << c.if_match << c.if_none_match;
    EXPECT_EQ(body_text(answer), "前提条件不满足");
    const auto log = player.wire_log();
    // Reading is allowed, since the conditions can only be judged against what the player holds. A
    // bulk transfer towards the player is what would mean that something was written.
    EXPECT_TRUE(std::none_of(log.begin() + static_cast<std::ptrdiff_t>(calls), log.end(),
                             [](const vexan::testing::WireEvent& event) {
                               return event.kind == vexan::testing::WireEvent::Kind::BulkOut;
                             }))
        << "nothing was sent to the player";
  }
  EXPECT_EQ(player.files(0).size(), 1u);
  // The counterpart to the refusals: with the current tag the replacement goes through and the
  // number of files stays at one, then "*" lets a free name through and makes it two.
  const DavResponse matching = request(
      DavRequest{.method = "PUT", .url = "/歌曲/内置存储/a.mp3", .body = body, .if_match = tag});
  EXPECT_EQ(matching.status, 201) << body_text(matching);
  const DavResponse fresh_name = request(DavRequest{
      .method = "PUT", .url = "/歌曲/内置存储/new.mp3", .body = body, .if_none_match = "*"});
  EXPECT_EQ(fresh_name.status, 201) << body_text(fresh_name);
  EXPECT_EQ(player.files(0).size(), 2u);
}

TEST_F(Dispatcher, PutIntoAPlaylistUploadsToInternalMemoryThenAddsTheEntry) {
  // The playlist is on the card while the upload goes to internal memory, so the new entry has to
  // carry the 0x4000 offset of an internal song although its playlist lies on unit 1.
  const std::uint32_t playlist = add_playlist(1, "sd list", {});
  // The URL names the playlist and no song, so the playlist's name also becomes the stored song's
  // name, here without an .mp3 ending.
  const DavResponse put = request("PUT", "/歌单/sd%20list", "1", mpeg_audio(100));
  ASSERT_EQ(put.status, 201) << body_text(put);
  const auto songs = player.files(0);
  ASSERT_EQ(songs.size(), 1u);
  EXPECT_EQ(record_of(0, songs[0].file_no).name, "D:\\sd list");
  const auto entries = core::parse_fidl(player.file(1, playlist)->data).value();
  EXPECT_EQ(entries, (std::vector<core::FidlEntry>{{songs[0].file_no + 0x4000, {0, 0, 1}}}));

  // The upload comes before the entry is added, so a missing playlist is reported after the song
  // has been stored. The 404 therefore does not mean that nothing changed: the player now holds
  // two songs.
  const DavResponse missing = request("PUT", "/歌单/none", "1", mpeg_audio(100));
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(body_text(missing), "歌单未找到: none");
  EXPECT_EQ(player.files(0).size(), 2u) << "the song stays";
}

TEST_F(Dispatcher, PutRefusals) {
  // No playlist called "a" exists, yet its case is 403 and not 404: the shape of the path decides
  // before the player is searched. The last case sends no content to the folder itself and is an
  // error, whereas an empty PUT to a song's own name is accepted as a placeholder.
  const struct {
    const char* url;
    core::Bytes body;
    std::uint16_t status;
    const char* text;
  } cases[] = {
      {"/", bytes_of("x"), 403, "该路径不支持 PUT"},
      {"/歌曲/_全部歌曲", bytes_of("x"), 403, "_全部歌曲 只读"},
      {"/歌曲/_全部歌曲/a.mp3", bytes_of("x"), 403, "该路径不支持 PUT"},
      {"/歌单/a/b.mp3", bytes_of("x"), 403, "歌单内歌曲不支持覆盖，请先删除再上传"},
      {"/歌曲/内置存储", {}, 500, "上传失败: 文件数据为空"},
  };
  for (const auto& c : cases) {
    const DavResponse answer = request("PUT", c.url, "1", c.body);
    EXPECT_EQ(answer.status, c.status) << c.url;
    EXPECT_EQ(body_text(answer), c.text) << c.url;
  }
  EXPECT_TRUE(player.files(0).empty());
}

TEST_F(Dispatcher, DeleteRemovesASongOrAPlaylistFile) {
  const std::uint32_t song = add_song(0, "D:\\a.mp3", byte_pattern(10));
  add_playlist(1, "list", {{song + 0x4000, {0, 0, 1}}});
  // Puts the playlist folder into the cache, so that the listing after the delete can show whether
  // the deleted playlist is still served from it.
  ASSERT_EQ(request("PROPFIND", "/歌单/").status, 207);

  EXPECT_EQ(request("DELETE", "/歌单/list/").status, 204);
  EXPECT_TRUE(player.files(1).empty());
  EXPECT_EQ(player.files(0).size(), 1u) << "the playlist's songs stay";
  EXPECT_EQ(hrefs(request("PROPFIND", "/歌单/")).size(), 1u) << "the cached listing was dropped";

  const DavResponse deleted = request("DELETE", "/歌曲/内置存储/a.mp3");
  EXPECT_EQ(deleted.status, 204);
  EXPECT_TRUE(deleted.body.empty());
  EXPECT_TRUE(player.files(0).empty());

  // The first two repeat deletes that have just succeeded and are now plain misses. The others are
  // refused for what they are: a read-only view, a song inside that view, and a storage folder.
  const struct {
    const char* url;
    std::uint16_t status;
    const char* text;
  } refusals[] = {
      {"/歌曲/内置存储/a.mp3", 404, "文件未找到"},
      {"/歌单/list", 404, "歌单未找到"},
      {"/歌曲/_全部歌曲/", 403, "_全部歌曲 只读"},
      {"/歌曲/_全部歌曲/a.mp3", 403, "该路径不支持 DELETE"},
      {"/歌曲/SD卡", 403, "该路径不支持 DELETE"},
  };
  for (const auto& c : refusals) {
    const DavResponse answer = request("DELETE", c.url);
    EXPECT_EQ(answer.status, c.status) << c.url;
    EXPECT_EQ(body_text(answer), c.text) << c.url;
  }
}

TEST_F(Dispatcher, DeleteOfAPlaylistEntryRewritesThePlaylistInPlace) {
  // The file number is fixed at 5 so that the playlist's bytes can be written out below, where the
  // song stands as 0x4005, its number plus 0x4000.
  player.add_file(0, {.name = "D:\\x.mp3", .file_no = 5}, byte_pattern(10));
  // The playlist holds this song twice with another entry between. One DELETE has to take out both
  // and leave the middle entry untouched, which is why the log line below counts 2 songs for
  // rio_num 0x004005.
  const std::uint32_t playlist =
      player.add_playlist(0, "mix", {0x46, 0x49, 0x44, 0x4C, 0x53, 0x54, 0x01, 0x00, 0x00, 0x03,
                                     0x00, 0x00, 0x05, 0x40, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00,
                                     0x00, 0x00, 0x00, 0x01, 0x05, 0x40, 0x00, 0x00, 0x00, 0x01});
  // Kept for comparison: the rewritten playlist must have the same file number afterwards, which a
  // delete followed by a fresh upload would not promise.
  const core::RioFile before = record_of(0, playlist);
  // The capture has to exist before the request is sent, as it is read for the line that the
  // request writes.
  const vexan::testing::LogCapture logs;

  const DavResponse removed = request("DELETE", "/歌单/mix/x.mp3");
  ASSERT_EQ(removed.status, 204) << body_text(removed);
  EXPECT_EQ(player.file(0, playlist)->data,
            (core::Bytes{0x46, 0x49, 0x44, 0x4C, 0x53, 0x54, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00,
                         0x07, 0x00, 0x00, 0x00, 0x00, 0x01}));
  const core::RioFile after = record_of(0, playlist);
  EXPECT_EQ(after.size, 18u);
  EXPECT_EQ(after.type, core::kFileTypePlaylist);
  EXPECT_EQ(after.file_no, before.file_no);
  // Of the three bits picked out, 0x100 and 0x010 must be set and 0x001 clear.
  EXPECT_EQ(after.bits & 0x111u, 0x110u);
  EXPECT_EQ(logs.records("vexan_webdav"),
            (std::vector<vexan::testing::LogRecord>{
                {"vexan_webdav", spdlog::level::info,
                 "remove_from_playlist: 移除 2 首歌曲（rio_num=0x004005）"}}));
  ASSERT_EQ(player.files(0).size(), 2u) << "the song itself stays";

  // The song is still on the player but no longer in the playlist, which gives another text than
  // y.mp3 below, a name that no stored song has. Both are 404.
  const DavResponse again = request("DELETE", "/歌单/mix/x.mp3");
  EXPECT_EQ(again.status, 404) << "an entry that is not there";
  EXPECT_EQ(body_text(again), "移除歌单引用失败: 歌单中未找到该歌曲");
  const DavResponse missing = request("DELETE", "/歌单/mix/y.mp3");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(body_text(missing), "移除歌单引用失败: 歌曲未找到: y.mp3");
  EXPECT_EQ(request("DELETE", "/歌单/none/y.mp3").status, 404);
}

TEST_F(Dispatcher, MkcolCreatesAnEmptyPlaylistInInternalMemory) {
  ASSERT_EQ(request("PROPFIND", "/歌单/").status, 207);
  const DavResponse created = request("MKCOL", "/歌单/新歌单/");
  ASSERT_EQ(created.status, 201) << body_text(created);
  const auto files = player.files(0);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].data, core::serialize_fidl({}));
  const core::RioFile record = record_of(0, files[0].file_no);
  EXPECT_EQ(record.name, "新歌单");
  EXPECT_EQ(record.title, "新歌单");
  EXPECT_EQ(record.type, core::kFileTypePlaylist);
  EXPECT_EQ(hrefs(request("PROPFIND", "/歌单/")).back(),
            "/%E6%AD%8C%E5%8D%95/%E6%96%B0%E6%AD%8C%E5%8D%95/");

  // Both spellings, with and without the trailing slash, have to find the existing playlist.
  // Finding it may cost reads, so the check below looks just at bulk transfers sent after this
  // point.
  const std::size_t calls = wire_calls();
  for (const char* again : {"/歌单/新歌单/", "/歌单/新歌单"}) {
    const DavResponse existing = request("MKCOL", again);
    EXPECT_EQ(existing.status, 405) << "an existing name is not made twice";
    EXPECT_EQ(body_text(existing), "歌单已存在: 新歌单");
  }
  EXPECT_EQ(player.files(0).size(), 1u);
  const auto log = player.wire_log();
  EXPECT_TRUE(std::none_of(log.begin() + static_cast<std::ptrdiff_t>(calls), log.end(),
                           [](const vexan::testing::WireEvent& event) {
                             return event.kind == vexan::testing::WireEvent::Kind::BulkOut;
                           }))
      << "nothing was sent to the player";

  EXPECT_EQ(body_text(request("MKCOL", "/歌曲/x")), "仅支持在 /歌单/ 下创建目录");
  EXPECT_EQ(body_text(request("MKCOL", "/歌曲/_全部歌曲")), "_全部歌曲 只读");
  // With a memory of 100 units of size there is no room for even an empty playlist. The failure
  // comes from the device and is passed on as 507, with its text following the fixed opening
  // words.
  player.set_memory_size(0, 100);
  const DavResponse full = request("MKCOL", "/歌单/more");
  EXPECT_EQ(full.status, 507);
  EXPECT_TRUE(body_text(full).starts_with("创建歌单失败: device error: 存储空间不足"))
      << body_text(full);
}

TEST_F(Dispatcher, ACachedListingIsAnsweredWithItsRenderedDocumentUncopied) {
  add_song(0, "D:\\a.mp3", byte_pattern(10));
  const DavResponse first = request("PROPFIND", "/歌曲/内置存储/");
  const DavResponse again = request("PROPFIND", "/歌曲/内置存储/");
  ASSERT_NE(first.shared_body, nullptr);
  // Compares the pointers and not the text: two documents rendered alike would be equal in content
  // but would fail here.
  EXPECT_EQ(again.shared_body, first.shared_body) << "the same bytes, not a copy";
  EXPECT_TRUE(again.body.empty());
  // The key is the decoded path as requested. The listing behind it is rendered again here, so the
  // shared document is also checked for its content.
  const Listing listing = cache.get("/歌曲/内置存储/").value();
  EXPECT_EQ(*again.shared_body, render_multistatus(listing.self_entry, listing.children, false));
  EXPECT_EQ(body_text(request("PROPFIND", "/歌曲/内置存储/", "0")),
            render_multistatus(listing.self_entry, {}, true));

  ASSERT_EQ(request("PUT", "/歌曲/内置存储/b.mp3", "1", mpeg_audio(kShortestMpegAudio)).status,
            201);
  const DavResponse after = request("PROPFIND", "/歌曲/内置存储/");
  // The first answer still holds its document, so that memory cannot have been reused and a
  // different pointer does mean a newly rendered document.
  EXPECT_NE(after.shared_body, first.shared_body) << "dropped with its listing";
  EXPECT_EQ(hrefs(after).size(), 3u);
}

TEST_F(Dispatcher, AChangeDropsTheSongsOwnCachedEntry) {
  add_song(0, "D:\\a.mp3", byte_pattern(10));
  // Reads the size from a song's own PROPFIND. The opening tag is 20 characters long, so the
  // number starts at at + 20 and ends at the next "<". An answer without the tag, such as a 404,
  // gives an empty string.
  const auto size_of = [&](std::string_view url) {
    const std::string text = body_text(request("PROPFIND", url, "0"));
    const std::size_t at = text.find("<D:getcontentlength>");
    return at == std::string::npos ? std::string()
                                   : text.substr(at + 20, text.find('<', at + 20) - at - 20);
  };
  ASSERT_EQ(size_of("/歌曲/内置存储/a.mp3"), "10") << "cached under the song's own key";
  // Asks for the name before it exists. The miss must not be remembered, or the size check after
  // the PUT would still find nothing.
  ASSERT_EQ(size_of("/歌曲/内置存储/b%20c.mp3"), "");
  ASSERT_EQ(request("DELETE", "/歌曲/内置存储/a.mp3").status, 204);
  EXPECT_EQ(request("PROPFIND", "/歌曲/内置存储/a.mp3", "0").status, 404);

  // The two shortest songs MPEG audio makes, of lengths the listing tells apart.
  ASSERT_EQ(request("PUT", "/歌曲/内置存储/b%20c.mp3", "1", mpeg_audio(kShortestMpegAudio)).status,
            201);
  EXPECT_EQ(size_of("/歌曲/内置存储/b%20c.mp3"), std::to_string(kShortestMpegAudio));
  ASSERT_EQ(request("PUT", "/歌曲/内置存储/a.mp3", "1", mpeg_audio(kShortestMpegAudio + 1)).status,
            201);
  EXPECT_EQ(size_of("/歌曲/内置存储/a.mp3"), std::to_string(kShortestMpegAudio + 1));
}

TEST_F(Dispatcher, AMissingNameInAFreshFolderListingIsAnsweredFromTheCache) {
  add_song(0, "D:\\a.mp3", byte_pattern(10));
  add_playlist(0, "mix", {});
  // A miss can be answered from the cache when the name's own folder is freshly listed, so the
  // storage folder, the playlist folder and the playlist are all listed first.
  ASSERT_EQ(request("PROPFIND", "/歌曲/内置存储/").status, 207);
  ASSERT_EQ(request("PROPFIND", "/歌单/").status, 207);
  ASSERT_EQ(request("PROPFIND", "/歌单/mix/").status, 207);
  const std::size_t calls = wire_calls();
  const std::pair<const char*, const char*> cases[] = {
      {"/歌曲/内置存储/desktop.ini", "文件未找到: desktop.ini"},
      {"/歌曲/内置存储/folder.jpg", "文件未找到: folder.jpg"},
      {"/歌单/none", "歌单未找到: none"},
      {"/歌单/mix/folder.jpg", "歌曲未找到: folder.jpg"},
  };
  for (const auto& [url, text] : cases) {
    for (const char* depth : {"0", "1"}) {
      const DavResponse answer = request("PROPFIND", url, depth);
      EXPECT_EQ(answer.status, 404) << url;
      EXPECT_EQ(body_text(answer), text);
    }
  }
  EXPECT_EQ(wire_calls(), calls) << "the player was not read again";
  // Ten seconds make the listings stale. The answer is still 404, but now the player has to be
  // read to say so, because a song could have arrived meanwhile.
  clock.advance(10s);
  EXPECT_EQ(request("PROPFIND", "/歌曲/内置存储/folder.jpg", "0").status, 404);
  EXPECT_GT(wire_calls(), calls) << "a stale listing proves nothing";
}

TEST_F(Dispatcher, AFailingPlayerIs503WithItsTextNotAMissingFile) {
  add_song(0, "D:\\a.mp3", byte_pattern(10));
  add_playlist(0, "mix", {});
  // The connection fails during use here, so the answers carry the text of the failed call instead
  // of the fixed one given when no player is plugged in. The root and /歌曲/ are left out of the
  // table because they are answered without reading the player.
  player.disconnect();
  const struct {
    const char* method;
    const char* url;
  } cases[] = {
      {"PROPFIND", "/歌曲/内置存储/"},
      {"PROPFIND", "/歌曲/SD卡/"},
      {"PROPFIND", "/歌曲/_全部歌曲/"},
      {"PROPFIND", "/歌单/"},
      {"PROPFIND", "/歌曲/内置存储/a.mp3"},
      {"PROPFIND", "/歌单/mix"},
      {"PROPFIND", "/歌单/mix/a.mp3"},
      {"GET", "/歌曲/内置存储/a.mp3"},
      {"GET", "/歌单/mix/a.mp3"},
      {"DELETE", "/歌曲/内置存储/a.mp3"},
      {"DELETE", "/歌单/mix"},
      {"DELETE", "/歌单/mix/a.mp3"},
      {"MKCOL", "/歌单/new/"},
  };
  for (const char* depth : {"0", "1"}) {
    for (const auto& c : cases) {
      const DavResponse answer = request(c.method, c.url, depth);
      EXPECT_EQ(answer.status, 503) << c.method << " " << c.url;
      EXPECT_NE(body_text(answer).find("device disconnected"), std::string::npos)
          << c.method << " " << c.url << ": " << body_text(answer);
    }
  }
  // A failed listing returns before it reaches the cache. Were it stored, a player that came back
  // would still look broken or empty until the entry went stale.
  EXPECT_EQ(share.cache.size(), 0u) << "no failure is kept as a listing";
}

TEST_F(Dispatcher, ADeleteOfASongThatIsNotThereIs404) {
  add_song(0, "D:\\a.mp3", byte_pattern(10));
  // The first round runs with nothing cached and the second right after the folder was listed: the
  // answer has to be the same whether or not a listing is at hand.
  for (int round = 0; round < 2; ++round) {
    const DavResponse answer = request("DELETE", "/歌曲/内置存储/gone.mp3");
    EXPECT_EQ(answer.status, 404);
    EXPECT_EQ(body_text(answer), "文件未找到");
    ASSERT_EQ(request("PROPFIND", "/歌曲/内置存储/").status, 207);
  }
  EXPECT_EQ(player.files(0).size(), 1u);
}

TEST_F(Dispatcher, DesktopMetadataFilesAreHeldInMemoryAndOtherFilesRefused) {
  const char* metadata[] = {"/歌曲/内置存储/._a.mp3", "/歌曲/内置存储/.DS_Store",
                            "/歌曲/SD卡/Thumbs.db", "/歌曲/内置存储/desktop.ini",
                            "/歌单/.DS_Store"};
  for (const char* url : metadata) {
    // Every file gets its own URL as content, so the GET below can tell them apart and would
    // notice two paths sharing one entry.
    const DavResponse put = request("PUT", url, "1", bytes_of(url));
    EXPECT_EQ(put.status, 201) << url << ": " << body_text(put);
  }
  EXPECT_EQ(wire_calls(), 0u) << "the player never hears of them";
  for (const char* url : metadata) {
    const DavResponse get = request("GET", url);
    EXPECT_EQ(get.status, 200) << url;
    EXPECT_EQ(body_text(get), url);
    EXPECT_EQ(request("PROPFIND", url, "0").status, 207) << url;
  }
  const std::vector<std::string> listed = hrefs(request("PROPFIND", "/歌曲/内置存储/"));
  // The order is by byte value and not by arrival: ._a.mp3 was sent first, but "D" sorts before
  // "_", and both dot files sort before desktop.ini.
  EXPECT_EQ(listed, (std::vector<std::string>{
                        "/%E6%AD%8C%E6%9B%B2/%E5%86%85%E7%BD%AE%E5%AD%98%E5%82%A8/",
                        "/%E6%AD%8C%E6%9B%B2/%E5%86%85%E7%BD%AE%E5%AD%98%E5%82%A8/.DS_Store",
                        "/%E6%AD%8C%E6%9B%B2/%E5%86%85%E7%BD%AE%E5%AD%98%E5%82%A8/._a.mp3",
                        "/%E6%AD%8C%E6%9B%B2/%E5%86%85%E7%BD%AE%E5%AD%98%E5%82%A8/desktop.ini"}));
  EXPECT_EQ(hrefs(request("PROPFIND", "/歌单/")).back(), "/%E6%AD%8C%E5%8D%95/.DS_Store");
  ASSERT_EQ(request("DELETE", "/歌曲/内置存储/.DS_Store").status, 204);
  EXPECT_EQ(request("GET", "/歌曲/内置存储/.DS_Store").status, 404);
  EXPECT_EQ(hrefs(request("PROPFIND", "/歌曲/内置存储/")).size(), 3u) << "dropped from the listing";
  // A metadata file is kept just for a folder that the tree has; for an unknown one the answer is
  // 409.
  EXPECT_EQ(request("PUT", "/nowhere/.DS_Store", "1", bytes_of("x")).status, 409);

  // The ending of the name decides, not the content: the body is proper MPEG audio, and a.mp3.part
  // is refused because .mp3 is not its last ending. Case does not matter, as LOUD.MP3 below is
  // accepted and keeps its spelling.
  for (const char* url :
       {"/歌曲/内置存储/notes.txt", "/歌曲/SD卡/cover.jpg", "/歌曲/内置存储/a.mp3.part"}) {
    const DavResponse refused = request("PUT", url, "1", mpeg_audio(100));
    EXPECT_EQ(refused.status, 415) << url;
    EXPECT_EQ(body_text(refused), "仅支持 MP3 文件");
  }
  ASSERT_EQ(request("PUT", "/歌曲/内置存储/LOUD.MP3", "1", mpeg_audio(100)).status, 201);
  const auto files = player.files(0);
  ASSERT_EQ(files.size(), 1u) << "the player holds only the song";
  EXPECT_EQ(record_of(0, files[0].file_no).name, "D:\\LOUD.MP3");
}

TEST_F(Dispatcher, ASlashInAStoredNameIsEscapedAndLookedUpWhole) {
  const core::Bytes data = byte_pattern(40);
  const std::uint32_t song = add_song(0, "D:\\AC/DC - Back.mp3", data);
  // This is the name that would be found if the slash split the other one. It is a byte longer, so
  // serving or deleting the wrong song would be noticed.
  add_song(0, "D:\\DC - Back.mp3", byte_pattern(41));
  add_playlist(0, "rock/pop", {{song + 0x4000, {0, 0, 0}}});
  const std::string internal = "/%E6%AD%8C%E6%9B%B2/%E5%86%85%E7%BD%AE%E5%AD%98%E5%82%A8/";
  const DavResponse listed = request("PROPFIND", "/歌曲/内置存储/");
  // The href escapes the slash so that it stays part of the name, while the display name shows it
  // raw.
  EXPECT_EQ(hrefs(listed).at(1), internal + "AC%2FDC%20-%20Back.mp3");
  EXPECT_NE(body_text(listed).find("<D:displayname>AC/DC - Back.mp3</D:displayname>"),
            std::string::npos);
  EXPECT_EQ(hrefs(request("PROPFIND", "/歌单/")).back(), "/%E6%AD%8C%E5%8D%95/rock%2Fpop/");
  EXPECT_EQ(hrefs(request("PROPFIND", "/歌单/rock%2Fpop/")).back(),
            "/%E6%AD%8C%E5%8D%95/rock%2Fpop/AC%2FDC%20-%20Back.mp3");
  EXPECT_EQ(request("GET", "/歌曲/内置存储/AC%2FDC%20-%20Back.mp3").body, data);
  // The escape is accepted in lower case too, and here it stands in the folder part as well as in
  // the song's name.
  EXPECT_EQ(request("GET", "/歌单/rock%2fpop/AC%2FDC%20-%20Back.mp3").body, data);
  EXPECT_EQ(request("PROPFIND", "/歌曲/内置存储/AC%2FDC%20-%20Back.mp3", "0").status, 207);
  EXPECT_EQ(request("GET", "/歌曲/内置存储/AC/DC%20-%20Back.mp3").status, 403)
      << "a real slash is a deeper path";
  ASSERT_EQ(request("DELETE", "/歌曲/内置存储/AC%2FDC%20-%20Back.mp3").status, 204);
  EXPECT_FALSE(player.file(0, song).has_value());
  EXPECT_EQ(player.files(0).size(), 2u) << "the other song and the playlist stay";
  // Stored names with a slash can be read and deleted, but a new song cannot be given one.
  const DavResponse refused = request("PUT", "/歌曲/内置存储/a%2Fb.mp3", "1", data);
  EXPECT_EQ(refused.status, 400);
}

// Slot reads (request 0x69) the player answered since the wire log held `from` events.
std::size_t slot_reads_since(const vexan::testing::SimPlayer& player, std::size_t from) {
  // The starting position must be an earlier length of this same log, so it is taken with
  // wire_calls() and the log must not be cleared in between.
  const auto log = player.wire_log();
  return static_cast<std::size_t>(
      std::count_if(log.begin() + static_cast<std::ptrdiff_t>(from), log.end(), [](const auto& e) {
        // Bulk events are ruled out before the setup is looked at, so just control transfers are
        // counted by their request number.
        return e.kind != vexan::testing::WireEvent::Kind::BulkIn &&
               e.kind != vexan::testing::WireEvent::Kind::BulkOut && e.setup.request == 0x69;
      }));
}

TEST_F(Dispatcher, RequestsReadTheUnitsWalkThatTheDeviceLockKeeps) {
  // Walks are kept from here on and age by the test's clock, which lets the test decide when a
  // walk is stale.
  device->keep_walks(clock);
  std::vector<std::uint32_t> songs;
  for (int i = 0; i < 5; ++i) {
    songs.push_back(add_song(0, fmt::format("D:\\s{}.mp3", i), byte_pattern(100 + i)));
  }
  std::size_t calls = wire_calls();
  ASSERT_EQ(request("PROPFIND", "/歌曲/内置存储/").status, 207);
  const std::size_t walk = slot_reads_since(player, calls);
  // 205 is the five songs' slots and 200 more. The next test, with eight songs, counts 208 for a
  // walk in the same way.
  EXPECT_EQ(walk, 205u);
  EXPECT_TRUE(device->walks().filled(0)) << "kept for the page's listing too";

  // The song's number comes from the fresh walk; only the download's own record search reads
  // slots, up to the song's.
  calls = wire_calls();
  // These are the first two songs, so each search for a record ends after a few slots. The limit
  // of 10 lies far below the 205 that another walk would cost.
  ASSERT_EQ(request("GET", "/歌曲/内置存储/s0.mp3").status, 200);
  ASSERT_EQ(request("HEAD", "/歌曲/内置存储/s1.mp3").status, 200);
  EXPECT_LT(slot_reads_since(player, calls), 10u);

  calls = wire_calls();
  ASSERT_EQ(request("DELETE", "/歌曲/内置存储/s0.mp3").status, 204);
  // The song's number is taken from the kept walk, so the delete itself reads no slot. It then
  // empties that walk, and the next GET has to read the unit again to find the song gone.
  EXPECT_EQ(slot_reads_since(player, calls), 0u);
  EXPECT_FALSE(device->walks().filled(0)) << "a change empties the shared walk";
  EXPECT_EQ(request("GET", "/歌曲/内置存储/s0.mp3").status, 404);

  clock.advance(10s);
  calls = wire_calls();
  ASSERT_EQ(request("GET", "/歌曲/内置存储/s2.mp3").status, 200);
  EXPECT_GT(slot_reads_since(player, calls), 200u) << "a stale walk is walked again";
}

TEST_F(Dispatcher, RequestsThatWaitedBehindAWalkTakeItsResult) {
  device->keep_walks(clock);
  for (int i = 0; i < 8; ++i) add_song(0, fmt::format("D:\\s{}.mp3", i), byte_pattern(50));
  const std::size_t calls = wire_calls();
  std::vector<std::future<std::uint16_t>> answers;
  {
    // All eight queue for the device lock while it is held, as behind a long command.
    const auto held = device->lock();
    // The requests start while this thread holds the lock, and the walk is not filled yet. The
    // first to get the lock has to make it; the others must look at the kept walk after they get
    // the lock, not before.
    for (int i = 0; i < 8; ++i) {
      answers.push_back(std::async(std::launch::async, [this, i] {
        const std::string url = fmt::format("/歌曲/内置存储/s{}.mp3", i);
        return request("GET", url).status;
      }));
    }
    // Gives the threads time to queue up. The lock is released at the end of this block, before
    // any result is waited for; waiting inside it would never end.
    std::this_thread::sleep_for(50ms);
  }
  for (auto& answer : answers) EXPECT_EQ(answer.get(), 200);
  // One walk of 208 slots, then each download's search up to its song's slot.
  EXPECT_LT(slot_reads_since(player, calls), 208u + 8u * 9u);
}

TEST_F(Dispatcher, PutRefusesNamesTheRecordCannotHoldBeforeTouchingThePlayer) {
  // 57 letters and the 4 characters of ".mp3" make 61 bytes, exactly the limit, so the first case
  // below is a single byte too long.
  const std::string longest = std::string(57, 'a') + ".mp3";
  const auto repeated = [](std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
  };
  // The limit counts bytes and not characters: 20 letters and 14 characters of 3 bytes each are 62
  // bytes, though just 34 characters. The invalid names are a zero byte, control characters, the
  // two dot names and a backslash, checked after percent-decoding.
  const struct {
    std::string url;
    const char* text;
  } cases[] = {
      {"/歌曲/内置存储/" + longest + "b", "文件名过长（最多 61 字节）"},
      {"/歌曲/内置存储/" + std::string(20, 'x') + repeated("歌", 14), "文件名过长（最多 61 字节）"},
      {"/歌曲/内置存储/a%00b.mp3", "文件名无效"},
      {"/歌曲/内置存储/a%0Ab.mp3", "文件名无效"},
      {"/歌曲/内置存储/a%7F.mp3", "文件名无效"},
      {"/歌曲/内置存储/..", "文件名无效"},
      {"/歌曲/SD卡/.", "文件名无效"},
      {"/歌曲/内置存储/a%5Cb.mp3", "文件名无效"},
      {"/歌单/" + longest + "bc", "文件名过长（最多 61 字节）"},
  };
  for (const auto& c : cases) {
    const DavResponse answer = request("PUT", c.url, "1", mpeg_audio(100));
    EXPECT_EQ(answer.status, 400) << c.url;
    EXPECT_EQ(body_text(answer), c.text) << c.url;
  }
  EXPECT_EQ(wire_calls(), 0u);
  const DavResponse fits = request("PUT", "/歌曲/内置存储/" + longest, "1", mpeg_audio(100));
  ASSERT_EQ(fits.status, 201) << body_text(fits);
  EXPECT_EQ(record_of(0, player.files(0).at(0).file_no).name, "D:\\" + longest);
}

TEST_F(Dispatcher, ExclusiveWriteLocksAreHeldInMemoryAndGuardPutAndDelete) {
  add_song(0, "D:\\a.mp3", byte_pattern(10));
  const core::Bytes song = mpeg_audio(kShortestMpegAudio);
  const std::string url = "/歌曲/内置存储/a.mp3";
  const std::string body =
      "<?xml version=\"1.0\"?><D:lockinfo xmlns:D=\"DAV:\"><D:lockscope><D:exclusive/>"
      "</D:lockscope><D:locktype><D:write/></D:locktype><D:owner><D:href>me &amp; co</D:href>"
      "</D:owner></D:lockinfo>";
  // The client asks for 99999 seconds and is granted 3600, as the timeout in the answer shows. The
  // owner text comes back escaped, so its "&amp;" is still well-formed XML.
  const DavResponse locked = request({.method = "LOCK",
                                      .url = url,
                                      .depth = "0",
                                      .body = bytes_of(body),
                                      .timeout = "Second-99999"});
  ASSERT_EQ(locked.status, 200) << body_text(locked);
  ASSERT_EQ(locked.headers.size(), 2u);
  const std::string token_header = locked.headers[1].second;
  EXPECT_EQ(locked.headers[1].first, "Lock-Token");
  ASSERT_TRUE(token_header.starts_with("<opaquelocktoken:")) << token_header;
  // Two angle brackets, the 16 characters of "opaquelocktoken:" and the 36 of a UUID in text form,
  // 54 in all.
  EXPECT_EQ(token_header.size(), 2 + 16 + 36);
  // The header wraps the token in angle brackets. The XML body gives it bare, so the brackets are
  // cut off before it is looked for there.
  const std::string token = token_header.substr(1, token_header.size() - 2);
  const std::string discovery = body_text(locked);
  for (const std::string& part : std::vector<std::string>{
           "<D:lockscope><D:exclusive/></D:lockscope>", "<D:timeout>Second-3600</D:timeout>",
           "<D:owner>me &amp; co</D:owner>", "<D:depth>0</D:depth>",
           "<D:locktoken><D:href>" + token + "</D:href></D:locktoken>"}) {
    EXPECT_NE(discovery.find(part), std::string::npos) << part << "\n" << discovery;
  }
  EXPECT_EQ(request({.method = "LOCK", .url = url, .depth = "0", .body = bytes_of(body)}).status,
            423);

  // The lock is checked before anything is done for the request, so the three refusals must leave
  // this count as it is.
  const std::size_t calls = wire_calls();
  EXPECT_EQ(request({.method = "PUT", .url = url, .body = song}).status, 423);
  EXPECT_EQ(request({.method = "DELETE", .url = url}).status, 423);
  EXPECT_EQ(request({.method = "PROPPATCH", .url = url}).status, 423);
  EXPECT_EQ(wire_calls(), calls) << "a locked song is not touched";
  // The If header puts the bracketed token into a list in parentheses. A token that was never
  // given out, as in the next request, opens nothing.
  const std::string if_header = "(<" + token + ">)";
  EXPECT_EQ(request({.method = "DELETE", .url = url, .if_header = "(<opaquelocktoken:x>)"}).status,
            423);

  // A LOCK without a body but with the valid token renews the existing lock instead of asking for
  // a second one, and the new timeout of 60 seconds replaces the old.
  const DavResponse refreshed =
      request({.method = "LOCK", .url = url, .if_header = if_header, .timeout = "Second-60"});
  EXPECT_EQ(refreshed.status, 200);
  EXPECT_NE(body_text(refreshed).find("Second-60"), std::string::npos);

  EXPECT_EQ(request({.method = "UNLOCK", .url = url, .lock_token = "<opaquelocktoken:x>"}).status,
            409);
  // The token is valid but belongs to a.mp3: to unlock, token and path have to fit together, and a
  // failed UNLOCK leaves the lock in place.
  EXPECT_EQ(request({.method = "UNLOCK", .url = "/歌曲/内置存储/b.mp3", .lock_token = token_header})
                .status,
            409)
      << "the token locks another path";
  EXPECT_EQ(request({.method = "UNLOCK", .url = url, .lock_token = token_header}).status, 204);
  EXPECT_EQ(request({.method = "DELETE", .url = url}).status, 204);

  // Sent without a depth, and the lock then reaches below the folder: a PUT two levels down is
  // refused.
  const DavResponse folder = request({.method = "LOCK", .url = "/歌曲/", .body = bytes_of(body)});
  ASSERT_EQ(folder.status, 200);
  EXPECT_EQ(request({.method = "PUT", .url = "/歌曲/SD卡/x.mp3", .body = song}).status, 423)
      << "a deep lock covers the folder's songs";
  // One second more than 3600, the longest time granted above, so the folder's lock has run out
  // whatever time it was given.
  clock.advance(3601s);
  EXPECT_EQ(request({.method = "PUT", .url = "/歌曲/SD卡/x.mp3", .body = song}).status, 201)
      << "the lock timed out";
}

TEST_F(Dispatcher, ALockOfAnUnmappedNameReservesItAndCreatesNothing) {
  const std::string body =
      "<?xml version=\"1.0\"?><D:lockinfo xmlns:D=\"DAV:\"><D:lockscope><D:exclusive/>"
      "</D:lockscope><D:locktype><D:write/></D:locktype></D:lockinfo>";
  // In the second path not even the playlist exists: the lock is held for the path as text, and
  // nothing is looked up to grant it. The PROPFIND after it still answers 404, since a lock puts
  // no entry into the listing.
  for (const char* url : {"/歌曲/内置存储/new.mp3", "/歌单/mix/new.mp3"}) {
    const DavResponse locked = request({.method = "LOCK", .url = url, .body = bytes_of(body)});
    EXPECT_EQ(locked.status, 200) << url << ": the player holds no empty song, so none is made";
    EXPECT_EQ(request("PROPFIND", url, "0").status, 404) << url;
  }
  EXPECT_TRUE(player.files(0).empty());
}

TEST_F(Dispatcher, ProppatchAnswersEachPropertyAndStoresNothing) {
  // Covers both kinds of instruction in one body: two properties to set in one namespace and one
  // to remove in another, which declares its namespace without a prefix.
  const std::string body =
      "<?xml version=\"1.0\" encoding=\"utf-8\" ?><D:propertyupdate xmlns:D=\"DAV:\" "
      "xmlns:Z=\"urn:schemas-microsoft-com:\"><D:set><D:prop>"
      "<Z:Win32CreationTime>Wed, 16 Dec 2026 12:00:00 GMT</Z:Win32CreationTime>"
      "<Z:Win32FileAttributes>00000020</Z:Win32FileAttributes>"
      "</D:prop></D:set><D:remove><D:prop><x xmlns=\"urn:other\"/></D:prop></D:remove>"
      "</D:propertyupdate>";
  const DavResponse answer =
      request({.method = "PROPPATCH", .url = "/歌曲/内置存储/a%20b.mp3", .body = bytes_of(body)});
  EXPECT_EQ(answer.status, 207);
  // Compared as a whole document. The three properties are answered with 200 in their original
  // order, set and remove alike, and each gets its own prefix, P0 to P2, even where two share a
  // namespace. The path is written out again in escaped form.
  EXPECT_EQ(
      body_text(answer),
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<D:multistatus xmlns:D=\"DAV:\">\n"
      "  <D:response>\n"
      "    <D:href>/%E6%AD%8C%E6%9B%B2/%E5%86%85%E7%BD%AE%E5%AD%98%E5%82%A8/a%20b.mp3</D:href>\n"
      "    <D:propstat>\n"
      "      <D:prop>\n"
      "        <P0:Win32CreationTime xmlns:P0=\"urn:schemas-microsoft-com:\"/>\n"
      "        <P1:Win32FileAttributes xmlns:P1=\"urn:schemas-microsoft-com:\"/>\n"
      "        <P2:x xmlns:P2=\"urn:other\"/>\n"
      "      </D:prop>\n"
      "      <D:status>HTTP/1.1 200 OK</D:status>\n"
      "    </D:propstat>\n"
      "  </D:response>\n"
      "</D:multistatus>\n");
  EXPECT_EQ(wire_calls(), 0u);
}

TEST_F(Dispatcher, AnEmptyPutOfANewSongIsAPlaceholderUntilItsContentArrives) {
  add_song(0, "D:\\old.mp3", byte_pattern(10));
  // Caches the folder without the new name, so the next listing shows that a placeholder makes a
  // cached listing stale just as a stored song does.
  ASSERT_EQ(request("PROPFIND", "/歌曲/内置存储/").status, 207);
  const DavResponse empty = request("PUT", "/歌曲/内置存储/new.mp3", "1", {});
  ASSERT_EQ(empty.status, 201) << body_text(empty);
  EXPECT_EQ(player.files(0).size(), 1u) << "nothing reaches the player";
  const DavResponse listed = request("PROPFIND", "/歌曲/内置存储/");
  EXPECT_EQ(hrefs(listed).back(),
            "/%E6%AD%8C%E6%9B%B2/%E5%86%85%E7%BD%AE%E5%AD%98%E5%82%A8/new.mp3");
  const DavResponse self = request("PROPFIND", "/歌曲/内置存储/new.mp3", "0");
  EXPECT_EQ(self.status, 207);
  EXPECT_NE(body_text(self).find("<D:getcontentlength>0</D:getcontentlength>"), std::string::npos);
  const DavResponse got = request("GET", "/歌曲/内置存储/new.mp3");
  EXPECT_EQ(got.status, 200);
  EXPECT_TRUE(got.body.empty());

  const core::Bytes song = mpeg_audio(5000);
  ASSERT_EQ(request("PUT", "/歌曲/内置存储/new.mp3", "1", song).status, 201);
  ASSERT_EQ(player.files(0).size(), 2u);
  EXPECT_EQ(player.files(0)[1].data, song);
  // Three hrefs are the folder, old.mp3 and new.mp3. The placeholder has to go once its content
  // has arrived, or the listing would still give the song a size of 0.
  EXPECT_EQ(hrefs(request("PROPFIND", "/歌曲/内置存储/")).size(), 3u) << "listed once";

  // Onto a stored song as well: the song stays as it is until content arrives for the name.
  const std::vector<vexan::testing::SimFile> stored = player.files(0);
  const DavResponse existing = request("PUT", "/歌曲/内置存储/old.mp3", "1", {});
  EXPECT_EQ(existing.status, 201) << body_text(existing);
  ASSERT_EQ(player.files(0).size(), stored.size());
  EXPECT_EQ(player.files(0)[0].data, stored[0].data);
  // Here the placeholder stands in for the stored song in the listing instead of being added after
  // it, which would make four hrefs.
  EXPECT_EQ(hrefs(request("PROPFIND", "/歌曲/内置存储/")).size(), 3u) << "listed once";

  ASSERT_EQ(request("PUT", "/歌曲/SD卡/gone.mp3", "1", {}).status, 201);
  // A placeholder can be deleted like a song, although the player never held it, and its name is
  // then unknown again.
  EXPECT_EQ(request("DELETE", "/歌曲/SD卡/gone.mp3").status, 204);
  EXPECT_EQ(request("GET", "/歌曲/SD卡/gone.mp3").status, 404);
  ASSERT_EQ(request("PUT", "/歌曲/SD卡/late.mp3", "1", {}).status, 201);
  // Exactly 60 seconds are enough to end it. With no content sent by then, the name disappears and
  // the card stays empty.
  clock.advance(60s);
  EXPECT_EQ(request("GET", "/歌曲/SD卡/late.mp3").status, 404) << "held for 60 s only";
  EXPECT_TRUE(player.files(1).empty());
}

}  // namespace
}  // namespace vexan::webdav
