/*
 * Runs create_playlist against a simulated player and checks both sides of it: the answer to the
 * caller and what the player then holds or saw on the wire. The clock is fixed so that the
 * record's date is known. The failures covered are an absent unit, too little room and a slot
 * search that cannot read.
 */
#include "core/playlist/create_playlist.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/protocol/fidl.h"
#include "core/protocol/file_record.h"
#include "testing/sim_device.h"

namespace vexan::core::playlist {
namespace {

using vexan::testing::FixedClock;
using vexan::testing::SimDevice;

constexpr std::uint32_t kNow = 1'700'000'000;

class CreatePlaylist : public ::testing::Test {
 protected:
  Result<CreatedPlaylist> create(std::uint8_t unit, std::string_view name) {
    return create_playlist(sim.transport, unit, name, sim.sleeper, clock);
  }

  SimDevice sim;
  const FixedClock clock = FixedClock::at_unix_seconds(kNow);
};

TEST_F(CreatePlaylist, WritesAnEmptyPlaylistFileUnderTheName) {
  for (const std::string name : {"Mix", ""}) {
    SCOPED_TRACE(name);
    // A device per name, so the count of one file below holds in each round.
    SimDevice device;

    const Result<CreatedPlaylist> created =
        create_playlist(device.transport, 0, name, device.sleeper, clock);

    ASSERT_TRUE(created.ok()) << created.error().display();
    const auto files = device.player.files(0);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(*created, (CreatedPlaylist{files[0].file_no, name, 12}));
    EXPECT_EQ(files[0].data, serialize_fidl({}));
    RioFile expected;
    expected.name = name;
    expected.title = name;
    expected.file_no = files[0].file_no;
    expected.size = 12;
    expected.mod_date = kNow;
    expected.bits = kBitsHostWritten;
    expected.type = kFileTypePlaylist;
    EXPECT_EQ(parse_rio_file(files[0].record).value(), expected);
    const std::vector<std::string> wire = device.wire();
    // Only the opening five transfers are compared, which show both reads done before request
    // 0x6c; the rest of the upload is left open.
    EXPECT_EQ(
        std::vector<std::string>(wire.begin(), wire.begin() + 5),
        (std::vector<std::string>{"control_in 0x69 0 3000", "bulk_in 2048", "control_in 0x68 0 0",
                                  "bulk_in 256", "control_in 0x6c 0 0"}));
  }
}

TEST_F(CreatePlaylist, AbsentSdCardWritesNothing) {
  sim.player.remove_sd_card();

  const Result<CreatedPlaylist> created = create(1, "Mix");

  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.error().display(), "device error: 内存单元 1 不存在（SD 卡未插入？）");
  // The log ends with the second read: no 0x6c request follows, so no upload was begun.
  EXPECT_EQ(sim.wire(), (std::vector<std::string>{"control_in 0x69 1 3000", "bulk_in 2048",
                                                  "control_in 0x68 1 0", "bulk_in 256"}));
}

TEST_F(CreatePlaylist, NeedsTwelveBytesAndOneRecordFree) {
  // 2060 is the 12 content bytes plus 2048 for the record and just fits; 2059 is one byte short
  // and must leave the unit empty.
  for (const std::uint32_t free : {2060u, 2059u}) {
    SCOPED_TRACE(free);
    SimDevice device;
    device.player.set_memory_size(0, free);

    const Result<CreatedPlaylist> created =
        create_playlist(device.transport, 0, "Mix", device.sleeper, clock);

    EXPECT_EQ(created.ok(), free == 2060u);
    EXPECT_EQ(device.player.files(0).size(), free == 2060u ? 1u : 0u);
  }
}

TEST_F(CreatePlaylist, FailedSearchEndsInOneAbort) {
  // The room check's slot read goes through; the search's fail.
  sim.player.inject_status(0x69, {0x00}, 4, 1);

  const Result<CreatedPlaylist> created = create(0, "Mix");

  ASSERT_FALSE(created.ok());
  EXPECT_EQ(sim.player.aborts(), 1u);
  // The abort is the last transfer, so nothing is sent after giving up.
  EXPECT_EQ(sim.wire().back(), "bulk_out CRIOABRT");
}

}  // namespace
}  // namespace vexan::core::playlist
