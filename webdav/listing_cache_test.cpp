/*
 * Checks the cache's time limit, its exact keys and the child lookup against a clock the tests
 * move by hand. Stamps are left at their default throughout, so only key and age decide what is
 * fresh here.
 */
#include "webdav/listing_cache.h"

#include <gtest/gtest.h>

#include "webdav/webdav_test_fixture.h"

namespace vexan::webdav {
namespace {

using namespace std::chrono_literals;
using testing::ManualMonotonicClock;

Listing folder(const std::string& href, std::vector<DavEntry> children = {}) {
  return Listing{dav_entry_dir(href, href), std::move(children)};
}

class ListingCacheTest : public ::testing::Test {
 protected:
  bool has(std::string_view key) const { return cache.get(key).has_value(); }

  // Declared before the cache, which keeps a reference to it: members are built in this order and
  // destroyed in reverse.
  ManualMonotonicClock clock;
  ListingCache cache{clock};
};

TEST_F(ListingCacheTest, AnEntryIsFreshForTenSecondsUnderItsExactKey) {
  cache.put("/歌曲/SD卡/", folder("/歌曲/SD卡/", {dav_entry_song("/歌曲/SD卡/a", "a", 1, 2)}));
  ASSERT_TRUE(has("/歌曲/SD卡/"));
  EXPECT_EQ(cache.get("/歌曲/SD卡/")->children.size(), 1u);
  EXPECT_FALSE(has("/歌曲/SD卡"));

  // 9999 ms is still under the limit; one more makes the age exactly 10 s, which already counts as
  // stale.
  clock.advance(9999ms);
  EXPECT_TRUE(has("/歌曲/SD卡/"));
  clock.advance(1ms);
  EXPECT_FALSE(has("/歌曲/SD卡/"));
  EXPECT_EQ(cache.size(), 1u) << "a stale entry keeps its place";

  // A put under the same key replaces the stale entry and starts its ten seconds anew.
  cache.put("/歌曲/SD卡/", folder("/歌曲/SD卡/"));
  EXPECT_TRUE(has("/歌曲/SD卡/"));
  EXPECT_TRUE(cache.get("/歌曲/SD卡/")->children.empty());
}

TEST_F(ListingCacheTest, AClockThatReadsEarlierCountsAsAgeZero) {
  cache.put("/", folder("/"));
  EXPECT_TRUE(has("/"));
  clock.go_back(5s);
  EXPECT_TRUE(has("/"));
}

TEST_F(ListingCacheTest, LookupChildFindsAPathInItsParentsFreshListing) {
  // The two entries share path and name and differ only in their numbers, so the comparison below
  // shows which one was found.
  const DavEntry song = dav_entry_song("/歌曲/SD卡/a.mp3", "a.mp3", 5, 7);
  const DavEntry twin = dav_entry_song("/歌曲/SD卡/a.mp3", "a.mp3", 9, 8);
  cache.put("/歌曲/SD卡/", folder("/歌曲/SD卡/", {song, twin}));
  cache.put("/歌曲/", folder("/歌曲/", {dav_entry_dir("/歌曲/SD卡/", "SD卡")}));
  cache.put("/", folder("/", {dav_entry_dir("/歌曲/", "歌曲")}));

  EXPECT_EQ(cache.lookup_child("/歌曲/SD卡/a.mp3"), song) << "the first of equal names";
  EXPECT_EQ(cache.lookup_child("/歌曲/SD卡")->href, "/歌曲/SD卡/");
  EXPECT_EQ(cache.lookup_child("/歌曲")->href, "/歌曲/");
  EXPECT_FALSE(cache.lookup_child("/歌曲/SD卡/a.mp3/"));
  EXPECT_FALSE(cache.lookup_child("/"));
  EXPECT_FALSE(cache.lookup_child("/歌曲/SD卡/b.mp3"));

  // Ten seconds make the three listings above stale. The new one is stored without the final
  // slash, while the lookup asks for "/歌曲/SD卡/".
  clock.advance(10s);
  cache.put("/歌曲/SD卡", folder("/歌曲/SD卡", {song}));
  EXPECT_FALSE(cache.lookup_child("/歌曲/SD卡/a.mp3")) << "only the trailing-slash parent counts";
}

}  // namespace
}  // namespace vexan::webdav
