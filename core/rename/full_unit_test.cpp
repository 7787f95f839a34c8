// Every writer of a new file meets a unit whose 3000 file slots are all taken the same way: it
// is refused with the upload's own text before anything is written, and the unit keeps what it
// held. A player may put a new file over the one in its last slot.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/device/slots.h"
#include "core/playlist/create_playlist.h"
#include "core/rename/rename_song.h"
#include "core/upload/upload_mp3_bytes.h"
#include "testing/byte_pattern.h"
#include "testing/fake_time.h"
#include "testing/mpeg_audio.h"
#include "testing/sim_device.h"

namespace vexan::core {
namespace {

using vexan::testing::FixedClock;
using vexan::testing::SimDevice;
using vexan::testing::SimFileInfo;

// 2999 songs and one playlist: every slot from 1 to 3000 is taken.
void fill_unit(SimDevice& sim) {
  sim.player.set_wire_logging(false);
  for (std::uint32_t i = 0; i < 2999; ++i) {
    sim.player.add_file(0, SimFileInfo{.name = "D:\\s" + std::to_string(i) + ".mp3"},
                        vexan::testing::byte_pattern(16));
  }
  sim.player.add_playlist(0, "list", Bytes(4, 0));
  sim.player.set_wire_logging(true);
}

bool wrote_a_new_file(const std::vector<std::string>& wire) {
  return std::ranges::any_of(
      wire, [](const std::string& call) { return call.starts_with("control_in 0x6c"); });
}

TEST(FullUnit, EveryWriterOfANewFileIsRefusedBeforeWriting) {
  const FixedClock clock = FixedClock::at_unix_seconds(1'700'000'000);
  const struct {
    const char* writer;
    std::function<Status(SimDevice&)> write;
  } writers[] = {
      {"create_playlist",
       [&](SimDevice& sim) -> Status {
         VEXAN_TRY(playlist::create_playlist(sim.transport, 0, "new", sim.sleeper, clock));
         return {};
       }},
      {"a rename that falls back to a new copy",
       [&](SimDevice& sim) -> Status {
         // The overwrite is acknowledged and the title kept: the rename stores a new copy.
         sim.player.set_ignore_overwrite_title(true);
         const std::uint32_t song = sim.player.files(0).front().file_no;
         VEXAN_TRY(
             rename::rename_song_title(sim.transport, 0, song, "renamed", sim.sleeper, clock));
         return {};
       }},
      {"an upload of bytes (a WebDAV PUT)",
       [&](SimDevice& sim) -> Status {
         VEXAN_TRY(upload_mp3_bytes(sim.transport, 0, "new.mp3", vexan::testing::mpeg_audio(72),
                                    sim.sleeper, clock));
         return {};
       }},
  };
  for (const auto& writer : writers) {
    SimDevice sim;
    fill_unit(sim);
    const std::vector<vexan::testing::SimFile> before = sim.player.files(0);

    const Status written = writer.write(sim);

    ASSERT_FALSE(written.ok()) << writer.writer;
    EXPECT_EQ(written.error().display(), kUnitFullText) << writer.writer;
    EXPECT_EQ(written.error().refused(), CoreError::Refusal::UnitFull) << writer.writer;
    EXPECT_FALSE(wrote_a_new_file(sim.wire())) << writer.writer;
    const std::vector<vexan::testing::SimFile> after = sim.player.files(0);
    ASSERT_EQ(after.size(), before.size()) << writer.writer;
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].file_no, before[i].file_no) << writer.writer;
      EXPECT_EQ(after[i].data, before[i].data) << writer.writer;
    }
  }
}

}  // namespace
}  // namespace vexan::core
