#include <string>

#include <gtest/gtest.h>

#include "core/core_error.h"
#include "testing/mpeg_audio.h"
#include "webdav/change_handlers.h"
#include "webdav/webdav_test_fixture.h"

namespace vexan::webdav {
namespace {

using testing::body_text;
using vexan::testing::mpeg_audio;

constexpr const char* kSong = "/歌曲/内置存储/a.mp3";

class PrecheckPut : public testing::DavTest {
 protected:
  PrecheckPut() { player.set_memory_size(0, 100'000); }
};

TEST_F(PrecheckPut, ABodyLargerThanTheFreeSpaceIs507WithTheUploadsOwnText) {
  const auto refused = precheck_put(kSong, 97'953, *device).refused;
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->status, 507);
  EXPECT_EQ(body_text(*refused),
            "上传失败: 存储空间不足：需要 100001 字节（97.7KB），仅有 100000 字节空闲（97.7KB）。"
            "0.0MB used / 0.1MB free / 0.1MB total");
  EXPECT_TRUE(player.files(0).empty());

  // Taken in all the same, the same body is refused by the upload with the same words.
  const DavResponse late = handle_put(kSong, mpeg_audio(97'953), {}, *device, share);
  EXPECT_EQ(late.status, 507);
  EXPECT_EQ(body_text(late), "上传失败: device error: " + body_text(*refused).substr(14));
  EXPECT_TRUE(player.files(0).empty());
}

TEST_F(PrecheckPut, WhatMayGoOnIsLeftToTheUpload) {
  player.remove_sd_card();
  const struct {
    const char* url;
    std::uint64_t length;
  } cases[] = {
      {kSong, 97'952},                           // exactly the free space with its record
      {"/歌曲/内置存储/", 97'952},               // a storage folder
      {"/歌单/list", 97'952},                    // a playlist folder uploads into internal memory
      {"/歌曲/SD卡/a.mp3", 1},                   // an absent unit: the upload refuses it itself
      {"/歌曲/内置存储/b.mp3", 0},               // nothing to store
      {"/歌曲/_全部歌曲/a.mp3", 1'000'000'000},  // not an upload
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(precheck_put(c.url, c.length, *device).refused.has_value())
        << c.url << " " << c.length;
  }
}

// A chunked body's length is not known before it is read: its name is judged at once, its
// size against the unit's room as it arrives.
TEST_F(PrecheckPut, AChunkedBodyIsCountedAgainstTheUnitsRoom) {
  const PutPrecheck checked = precheck_put(kSong, std::nullopt, *device);
  EXPECT_FALSE(checked.refused.has_value());
  EXPECT_FALSE(checked.room.refuse(97'952).has_value());
  const auto refused = checked.room.refuse(97'953);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->status, 507);

  EXPECT_EQ(precheck_put("/歌曲/内置存储/a\\b.mp3", std::nullopt, *device).refused->status, 400);
  EXPECT_FALSE(precheck_put(kSong, 97'952, *device).room.refuse(1'000'000).has_value())
      << "a body of known length was counted whole before it is read";
}

TEST_F(PrecheckPut, NoPlayerOrAFailedQueryIs503) {
  player.fail_call(1, core::CoreError::usb("control_in: device disconnected"), 100);
  const auto failed = precheck_put(kSong, 10, *device).refused;
  ASSERT_TRUE(failed.has_value());
  EXPECT_EQ(failed->status, 503);
  EXPECT_EQ(body_text(*failed), "USB transport error: control_in: device disconnected");

  unplug();
  const auto unplugged = precheck_put(kSong, 10, *device).refused;
  ASSERT_TRUE(unplugged.has_value());
  EXPECT_EQ(unplugged->status, 503);
  EXPECT_EQ(body_text(*unplugged), "设备未连接");
}

}  // namespace
}  // namespace vexan::webdav
