/*
 * Checks the name cutting on literal paths, and the song listing against a simulated player.
 */
#include "core/rename/unit_songs.h"

#include <gtest/gtest.h>

#include "testing/sim_device.h"

namespace vexan::core::rename {
namespace {

TEST(FileNameStem, CutsTheFolderAndTheLastExtension) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"D:\\Artist - Song.mp3", "Artist - Song"},
      {"D:\\a.b.mp3", "a.b"},
      {"D:\\.mp3", ""},
      {"D:\\noext", "noext"},
      {"song", "song"},
      {"x/y\\z.mp3", "z"},
      {"D:\\", ""}};
  for (const auto& [name, stem] : cases) EXPECT_EQ(file_name_stem(name), stem) << name;
}

TEST(CollectMemUnitSongs, SongsOnlyInSlotOrderWithTheStemForAnEmptyTitle) {
  testing::SimDevice sim;
  const auto a = sim.player.add_file(0, {.name = "D:\\a.mp3", .title = "A"}, Bytes(10, 1));
  // Placed between the two songs, so that a listing without the type filter would give three items
  // and move the second song to another index.
  sim.player.add_file(0, {.name = "Mix", .title = "Mix", .type = testing::kPlaylistType},
                      Bytes(12, 0));
  // The expected title can come only from the name here, and its multi-byte characters show that
  // cutting at byte positions leaves UTF-8 whole.
  const auto b = sim.player.add_file(0, {.name = "D:\\赛马.mp3", .title = ""}, Bytes(10, 1));

  const auto items = collect_mem_unit_songs(sim.transport, 0, sim.sleeper);

  ASSERT_TRUE(items.ok());
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ((*items)[0].file_no, a);
  EXPECT_EQ((*items)[0].title, "A");
  EXPECT_EQ((*items)[1].file_no, b);
  EXPECT_EQ((*items)[1].title, "赛马");
}

}  // namespace
}  // namespace vexan::core::rename
