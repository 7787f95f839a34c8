// A download of a file its unit's walk holds: the walk's record stands in for the slot search,
// and the read exchange that follows is the one a search would have led to.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/device/download.h"
#include "core/device/held_player.h"
#include "testing/byte_pattern.h"
#include "testing/fake_time.h"
#include "testing/sim_device.h"

namespace vexan::core {
namespace {

using namespace std::chrono_literals;
using testing::SimDevice;

constexpr const char* kAskBlock = "bulk_out CRIODATA 00000000";
constexpr int kFiles = 6;

// The read exchange of a file of `blocks` whole blocks, once its record is known.
std::vector<std::string> read_exchange(std::size_t blocks) {
  std::vector<std::string> wire = {"control_in 0x70 0 0", "bulk_in 64", "bulk_out 2048",
                                   "bulk_in 64"};
  testing::repeat(wire, {kAskBlock, "bulk_in 64", "bulk_in 16384"}, blocks);
  wire.push_back(kAskBlock);
  return wire;
}

// The 2048 bytes of the first record write of the log.
Bytes record_sent(const std::vector<testing::WireEvent>& log) {
  const auto sent = std::ranges::find_if(log, [](const testing::WireEvent& event) {
    return event.kind == testing::WireEvent::Kind::BulkOut && event.data.size() == 2048;
  });
  return sent == log.end() ? Bytes{} : sent->data;
}

class DownloadFromWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i + 1 < kFiles; ++i) {
      sim.player.add_file(0, {.title = fmt::format("t{}", i)}, testing::byte_pattern(100, i));
    }
    // The last one with a record whose final byte is set and whose texts leave zeros between
    // them: the walk keeps records without their trailing zeros and must give back every byte.
    RioFile last;
    last.file_no = 77;
    last.size = 20'000;
    last.type = kFileTypeMpg3;
    last.title = "late";
    Bytes record = build_file_record(last);
    record.back() = 0x5A;
    sim.player.put_raw_slot(0, kFiles, record, data);
    walked_record = sim.player.file(0, 77)->record;
    ASSERT_TRUE(HeldPlayer(sim.transport, &walks).files(0, sim.sleeper));
    sim.player.clear_wire_log();
  }

  Result<DownloadedFile> download(const HeldPlayer& player, std::uint32_t file_no = 77) {
    return download_file(player, 0, file_no, {}, sim.sleeper);
  }

  SimDevice sim;
  testing::ManualMonotonicClock clock;
  UnitWalkCache walks{clock};
  const Bytes data = testing::byte_pattern(20'000, 3);
  Bytes walked_record;
};

TEST_F(DownloadFromWalk, AFileTheFreshWalkHoldsIsReadWithTheReadExchangeAlone) {
  const auto file = download(HeldPlayer(sim.transport, &walks));

  ASSERT_TRUE(file.ok()) << file.error().display();
  EXPECT_EQ(sim.wire(), read_exchange(2));
  EXPECT_EQ(record_sent(sim.player.wire_log()), walked_record) << "the slot's bytes, unchanged";
  EXPECT_EQ(file->raw_record, walked_record);
  EXPECT_EQ(file->data, data);
}

TEST_F(DownloadFromWalk, WithoutAFreshWalkThatMayBeTrustedTheSlotsAreSearched) {
  ChangedUnits changing;
  changing.add(0);
  const struct {
    const char* why;
    std::function<HeldPlayer()> player;
  } cases[] = {
      {"no walks kept", [&] { return HeldPlayer(sim.transport); }},
      {"a change step changes the unit",
       [&] { return HeldPlayer(sim.transport, &walks, &changing); }},
      // Last: the walk stays aged.
      {"the walk aged",
       [&] {
         clock.advance(kListingFreshFor);
         return HeldPlayer(sim.transport, &walks);
       }},
  };
  for (const auto& c : cases) {
    sim.player.clear_wire_log();
    const auto file = download(c.player());

    ASSERT_TRUE(file.ok()) << c.why << ": " << file.error().display();
    const std::vector<std::string> wire = sim.wire();
    ASSERT_FALSE(wire.empty()) << c.why;
    EXPECT_EQ(wire.front(), "control_in 0x69 0 0") << c.why << ": the search from slot 0";
    EXPECT_EQ(std::count(wire.begin(), wire.end(), "control_in 0x69 0 0"), 1) << c.why;
    EXPECT_EQ(file->data, data) << c.why;
  }
}

TEST_F(DownloadFromWalk, AFileGoneBehindTheWalkDropsTheWalkAndIsSearchedForOnce) {
  const std::uint64_t generation = walks.generation(0);
  ASSERT_TRUE(sim.player.remove_file(0, 77));

  const auto file = download(HeldPlayer(sim.transport, &walks));

  ASSERT_FALSE(file.ok());
  EXPECT_EQ(file.error(),
            CoreError::refusal(
                CoreError::Refusal::NotOnPlayer, CoreError::Kind::Device,
                "download_file: file 77 not found on memUnit 0 (slot iteration hit empty slot)"));
  const std::vector<std::string> wire = sim.wire();
  const std::vector<std::string> refused = {"control_in 0x70 0 0", "bulk_in 64",
                                            "bulk_out 2048",       "bulk_in 64",
                                            "bulk_out CRIOABRT",   "control_in 0x69 0 0"};
  ASSERT_GE(wire.size(), refused.size());
  EXPECT_EQ(std::vector(wire.begin(), wire.begin() + refused.size()), refused);
  EXPECT_EQ(wire.back(), "bulk_out CRIOABRT");
  EXPECT_EQ(std::count(wire.begin(), wire.end(), "control_in 0x70 0 0"), 1) << "read once";
  EXPECT_FALSE(walks.fresh(0)) << "the walk that named it is gone";
  EXPECT_GT(walks.generation(0), generation);
}

}  // namespace
}  // namespace vexan::core
