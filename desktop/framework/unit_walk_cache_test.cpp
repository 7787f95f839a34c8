/*
 * Checks how slot records become listings and how the cache ages, empties and counts. Time comes
 * from a manual clock, so the edge of freshness is tested to the millisecond without sleeping.
 */
#include "desktop/framework/unit_walk_cache.h"

#include <gtest/gtest.h>

#include "testing/command_harness.h"

namespace vexan::desktop {
namespace {

using namespace std::chrono_literals;

core::RioFile record(std::string title, std::uint32_t type, std::uint32_t file_no) {
  core::RioFile file;
  file.title = std::move(title);
  file.type = type;
  file.file_no = file_no;
  return file;
}

TEST(UnitListing, SplitsSongsAndPlaylistsInSlotOrderAndDropsOtherTypes) {
  // Files 1 and 4 are songs and file 2 a playlist; file 3 has neither type and must appear in no
  // list.
  const std::vector<core::RioFile> files = {
      record("a", core::kFileTypeMpg3, 1), record("list", core::kFileTypePlaylist, 2),
      record("wave", 0x57415645, 3), record("b", core::kFileTypeMpg3, 4)};
  const std::vector<SongEntry> songs = entries_of_kind(files, 1, ListingKind::songs);
  const std::vector<SongEntry> playlists = entries_of_kind(files, 1, ListingKind::playlists);
  ASSERT_EQ(songs.size(), 2u);
  EXPECT_EQ(songs[0].title, "a");
  EXPECT_EQ(songs[1].file_no, 4u);
  ASSERT_EQ(playlists.size(), 1u);
  EXPECT_EQ(playlists[0].title, "list");
  for (const auto& entry : songs) EXPECT_EQ(entry.mem_unit, 1);
  EXPECT_EQ(playlists[0].mem_unit, 1);
}

class WalkCache : public ::testing::Test {
 protected:
  static std::vector<core::RioFile> one_of_each() {
    return {record("s", core::kFileTypeMpg3, 1), record("p", core::kFileTypePlaylist, 2)};
  }
  // Declared before the cache, which is built from it and reads its time.
  testing::ManualMonotonicClock clock_;
  UnitWalkCache cache_{clock_};
};

TEST_F(WalkCache, AnswersEachKindWhileFresh) {
  EXPECT_FALSE(cache_.fresh(0, ListingKind::songs));
  cache_.store(0, one_of_each());
  clock_.advance(9999ms);
  EXPECT_EQ(cache_.fresh(0, ListingKind::songs)->entries.at(0).title, "s");
  EXPECT_EQ(cache_.fresh(0, ListingKind::playlists)->entries.at(0).title, "p");
  EXPECT_FALSE(cache_.fresh(1, ListingKind::songs));
  // This brings the age to exactly 10000 ms, where the walk stops being fresh: 9999 ms still
  // answered. Going stale does not empty the slot, so filled stays true.
  clock_.advance(1ms);
  EXPECT_FALSE(cache_.fresh(0, ListingKind::playlists));
  EXPECT_TRUE(cache_.filled(0));
}

TEST_F(WalkCache, CountsEveryEmptyingOfAUnit) {
  const std::uint64_t before = cache_.store(1, one_of_each());
  EXPECT_EQ(cache_.fresh(1, ListingKind::songs)->changes, before);
  cache_.invalidate(1);
  EXPECT_FALSE(cache_.filled(1));
  // Counts are kept per unit: emptying unit 1 leaves unit 0 at 0.
  EXPECT_EQ(cache_.changes(1), before + 1);
  EXPECT_EQ(cache_.changes(0), 0u);
  cache_.clear();
  // Clearing counts for both units even though neither holds a walk now: unit 0 goes from 0 to 1,
  // unit 1 from before + 1 to before + 2.
  EXPECT_EQ(cache_.changes(0), 1u);
  EXPECT_EQ(cache_.changes(1), before + 2);
  // Storing answers the count without raising it.
  EXPECT_EQ(cache_.store(1, one_of_each()), before + 2);
}

TEST_F(WalkCache, UnitsWithoutASlotAreNeverKept) {
  // Unit 2 has no slot, so storing and invalidating do nothing and its count stays 0.
  EXPECT_EQ(cache_.store(2, one_of_each()), 0u);
  EXPECT_FALSE(cache_.fresh(2, ListingKind::songs));
  cache_.invalidate(2);
  EXPECT_EQ(cache_.changes(2), 0u);
  EXPECT_FALSE(cache_.filled(2));
}

}  // namespace
}  // namespace vexan::desktop
