#include "sync/sync_mirror.h"

#include <gtest/gtest.h>

namespace vexan::sync {
namespace {

TEST(SyncDeviceName, TextAfterTheLastSeparator) {
  EXPECT_EQ(device_name("D:\\a.mp3"), "a.mp3");
  EXPECT_EQ(device_name("x/y\\z/b.mp3"), "b.mp3");
  EXPECT_EQ(device_name("plain.mp3"), "plain.mp3");
  EXPECT_EQ(device_name("D:\\"), "");
}

}  // namespace
}  // namespace vexan::sync
