/*
 * Checks short reads at the end of the data and the position that accepted and refused seeks leave
 * behind.
 */
#include "audio/memory_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

namespace vexan::audio {
namespace {

// The text is copied into bytes that the reader shares in, so it need not outlive the call.
MemoryReader reader_of(std::string_view text) {
  return MemoryReader(std::make_shared<const core::Bytes>(text.begin(), text.end()));
}

TEST(MemoryReaderTest, ReadsFromThePositionAndStopsAtTheEnd) {
  MemoryReader reader = reader_of("abcdef");
  char buffer[8] = {};
  EXPECT_EQ(reader.read(buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), "abcd");
  // Two of the six bytes are left, so a request for 8 is cut short.
  EXPECT_EQ(reader.read(buffer, 8), 2u);
  EXPECT_EQ(std::string(buffer, 2), "ef");
  EXPECT_EQ(reader.read(buffer, 8), 0u);
  EXPECT_EQ(reader.tell(), 6);
}

TEST(MemoryReaderTest, SeeksThatTheDecodersAskFor) {
  struct Case {
    std::string name;
    std::int64_t offset;
    int whence;
    std::int64_t answer;
    std::int64_t position_after;
  };
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // The cases start at position 2 of 6 bytes: -1 from there is 1, -2 from the end is 4, and -7
  // from the end would be -1.
  const std::vector<Case> cases = {
      {"from the start", 3, SEEK_SET, 3, 3},
      {"from the current position", -1, SEEK_CUR, 1, 1},
      {"from the end", -2, SEEK_END, 4, 4},
      {"past the end is allowed", 100, SEEK_SET, 100, 100},
      {"before the start is refused", -7, SEEK_END, -1, 2},
      {"an overflowing offset is refused", kMax, SEEK_END, -1, 2},
      {"an unknown whence is refused", 0, 42, -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryReader reader = reader_of("abcdef");
    // Starting away from 0 tells a refused seek that stays put from one that goes back to the
    // start.
    ASSERT_EQ(reader.seek(2, SEEK_SET), 2);
    EXPECT_EQ(reader.seek(c.offset, c.whence), c.answer);
    EXPECT_EQ(reader.tell(), c.position_after);
  }
  MemoryReader reader = reader_of("abc");
  ASSERT_EQ(reader.seek(10, SEEK_SET), 10);
  char byte = 0;
  EXPECT_EQ(reader.read(&byte, 1), 0u);
}

}  // namespace
}  // namespace vexan::audio
