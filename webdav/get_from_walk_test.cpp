// GET and HEAD of a song late on a full unit, with the unit's walk fresh.

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "core/device/requests.h"
#include "core/device/unit_walk_cache.h"
#include "testing/byte_pattern.h"
#include "webdav/webdav_test_fixture.h"

namespace vexan::webdav {
namespace {

using namespace std::chrono_literals;
using testing::body_text;
using vexan::testing::byte_pattern;

constexpr int kSongs = 1000;

class GetFromTheWalk : public testing::DavTest {
 protected:
  void SetUp() override {
    device->keep_walks(clock);
    player.set_wire_logging(false);
    for (int i = 0; i < kSongs; ++i) {
      add_song(0, "D:\\s" + std::to_string(i) + ".mp3", byte_pattern(200, i % 250));
    }
    player.set_wire_logging(true);
    ASSERT_EQ(request("PROPFIND", "/歌曲/内置存储/").status, 207);
    player.clear_wire_log();
  }

  std::size_t requests(std::uint8_t request) const {
    const auto log = player.wire_log();
    return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [&](const auto& e) {
      return e.kind == vexan::testing::WireEvent::Kind::ControlIn && e.setup.request == request;
    }));
  }

  static std::string last_song() {
    return "/歌曲/内置存储/s" + std::to_string(kSongs - 1) + ".mp3";
  }
};

TEST_F(GetFromTheWalk, AGetReadsTheSongWithoutASlotWalk) {
  const DavResponse got = request("GET", last_song());
  ASSERT_EQ(got.status, 200) << body_text(got);
  EXPECT_EQ(got.body, byte_pattern(200, (kSongs - 1) % 250));
  EXPECT_EQ(requests(core::OP_RIO_FILEI), 0u);
  EXPECT_EQ(requests(core::OP_RIO_READ), 1u);
}

TEST_F(GetFromTheWalk, AHeadAnswersTheSongsSizeWithoutReadingIt) {
  const DavResponse head = request("HEAD", last_song());
  ASSERT_EQ(head.status, 200) << body_text(head);
  EXPECT_EQ(head.headers,
            (std::vector<std::pair<std::string, std::string>>{{"Content-Type", "audio/mpeg"}}));
  EXPECT_EQ(head.announced_length, 200u);
  EXPECT_TRUE(head.body.empty());
  EXPECT_TRUE(player.wire_log().empty());

  // Once the walk has aged the name is looked up in a new one; the song is still not read.
  clock.advance(core::kListingFreshFor);
  const DavResponse cold = request("HEAD", last_song());
  ASSERT_EQ(cold.status, 200) << body_text(cold);
  EXPECT_EQ(cold.announced_length, 200u);
  EXPECT_GT(requests(core::OP_RIO_FILEI), 0u);
  EXPECT_EQ(requests(core::OP_RIO_READ), 0u);
}

TEST_F(GetFromTheWalk, ASongChangedBehindTheWalkIsReadAsThePlayerHoldsIt) {
  const auto last = player.files(0).back().file_no;
  // Deleted behind the walk: not there.
  ASSERT_TRUE(player.remove_file(0, last));
  const DavResponse gone = request("GET", last_song());
  EXPECT_EQ(gone.status, 404) << body_text(gone);
  EXPECT_EQ(body_text(gone), "文件未找到");

  // Stored again under a new number behind the next walk: the new song is served.
  ASSERT_EQ(request("PROPFIND", "/歌曲/内置存储/").status, 207);
  const auto first = player.files(0).front().file_no;
  ASSERT_TRUE(player.remove_file(0, first));
  add_song(0, "D:\\s0.mp3", byte_pattern(321, 7));
  const DavResponse again = request("GET", "/歌曲/内置存储/s0.mp3");
  ASSERT_EQ(again.status, 200) << body_text(again);
  EXPECT_EQ(again.body, byte_pattern(321, 7));
}

}  // namespace
}  // namespace vexan::webdav
