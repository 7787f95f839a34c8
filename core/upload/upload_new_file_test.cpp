#include "core/upload/upload_new_file.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/device/unit_walk_cache.h"
#include "testing/byte_pattern.h"
#include "testing/fake_time.h"
#include "testing/sim_device.h"

namespace vexan::core {
namespace {

using vexan::testing::byte_pattern;
using vexan::testing::ManualMonotonicClock;
using vexan::testing::SimDevice;
using vexan::testing::SimFileInfo;

constexpr std::uint32_t kTwin = 5;   // a song stored earlier from the same file
constexpr std::uint32_t kOther = 9;  // another song of the same size, the greatest number
constexpr std::uint32_t kFree = 1;   // the lowest free number, which the new song gets
constexpr std::uint32_t kSentDate = 1'700'000'000;

// The number of a song stored on a player that hands out the lowest free number, beside a twin
// of it (same size and texts, stored earlier) and another song of its size with a greater
// number, by what the upload can tell them apart with.
TEST(UploadNewFile, TheNumberIsOnlyTheNewFilesWhereItIsToldApart) {
  const struct {
    const char* what;
    bool player_keeps_dates;
    bool walk_before;
    bool file_gone_since_walk;
    std::vector<std::uint32_t> older;
    StoredFile expected;
  } cases[] = {
      {"dates overridden, nothing to tell the twin apart by",
       false,
       false,
       false,
       {},
       {kOther, false}},
      {"dates overridden, the walk from before", false, true, false, {}, {kFree, true}},
      {"dates overridden, a walk that no longer holds", false, true, true, {}, {kOther, false}},
      {"dates overridden, the twin named older", false, false, false, {kTwin}, {kFree, true}},
      {"dates kept: the date tells the twin apart", true, false, false, {}, {kFree, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SimDevice sim;
    sim.player.set_lowest_free_file_no(true);
    if (!c.player_keeps_dates) sim.player.set_mod_date_override(1'234);
    const Bytes data = byte_pattern(3'000);
    sim.player.add_file(
        0, SimFileInfo{.name = "D:\\x.mp3", .title = "x", .mod_date = 1'234, .file_no = kTwin},
        data);
    sim.player.add_file(
        0, SimFileInfo{.name = "D:\\y.mp3", .title = "y", .mod_date = 1'234, .file_no = kOther},
        data);
    const std::uint32_t short_song =
        sim.player.add_file(0, SimFileInfo{.name = "D:\\z.mp3", .title = "z"}, byte_pattern(10));
    ManualMonotonicClock clock;
    UnitWalkCache walks(clock);
    const HeldPlayer player(sim.transport, &walks);
    if (c.walk_before) {
      ASSERT_TRUE(player.files(0, sim.sleeper).ok());
    }
    if (c.file_gone_since_walk) sim.player.remove_file(0, short_song);

    RioFile record;
    record.name = "D:\\x.mp3";
    record.title = "x";
    record.size = static_cast<std::uint32_t>(data.size());
    record.mod_date = kSentDate;
    record.type = kFileTypeMpg3;
    const Result<StoredFile> stored =
        upload_new_file(player, 0, data, record, NewFileOptions{.older = c.older}, sim.sleeper);

    ASSERT_TRUE(stored.ok()) << stored.error().display();
    EXPECT_EQ(stored->file_no, c.expected.file_no);
    EXPECT_EQ(stored->identified, c.expected.identified);
    ASSERT_TRUE(sim.player.file(0, kFree).has_value()) << "the song is stored either way";
    EXPECT_EQ(sim.player.file(0, kFree)->data, data);
  }
}

}  // namespace
}  // namespace vexan::core
