/*
 * Checks at run time the two small functions that build a playlist entry: the song's number and
 * its flags.
 */
#include "core/playlist/playlist_reference.h"

#include <gtest/gtest.h>

namespace vexan::core {
namespace {

TEST(SongRioNum, IsTheFileNumberOnTheSdCardAndOffsetElsewhere) {
  EXPECT_EQ(song_rio_num(5, 0), 0x004005u);
  EXPECT_EQ(song_rio_num(5, 1), 0x000005u);
  // Only unit 1 goes without the offset; any other number, even 7, gets it.
  EXPECT_EQ(song_rio_num(5, 7), 0x004005u);
  // 32-bit arithmetic that wraps; the file keeps the low 24 bits.
  EXPECT_EQ(song_rio_num(0xFFFFF000u, 0), 0x00003000u);
}

// Both directions set the flag.
TEST(PlaylistEntryFlags, MarkASongOnTheOtherUnit) {
  using Flags = std::array<std::uint8_t, 3>;
  EXPECT_EQ(playlist_entry_flags(0, 0), (Flags{0, 0, 0}));
  EXPECT_EQ(playlist_entry_flags(1, 1), (Flags{0, 0, 0}));
  EXPECT_EQ(playlist_entry_flags(1, 0), (Flags{0, 0, 1}));
  EXPECT_EQ(playlist_entry_flags(0, 1), (Flags{0, 0, 1}));
}

}  // namespace
}  // namespace vexan::core
