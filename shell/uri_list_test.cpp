/*
 * Feeds whole drop texts to paths_from_uri_list and compares the local paths and their order.
 */
#include "shell/uri_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vexan::shell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Of the seven lines three survive: %E6%AD%8C decodes to "歌" and %20 to a blank, the https and
// otherhost entries are dropped, and the last line counts without a line end.
TEST(UriList, DroppedFilesAndFoldersBecomeLocalPaths) {
  const auto paths = paths_from_uri_list(
      "# dropped from the file manager\r\n"
      "file:///home/user/Music/%E6%AD%8C%20one.mp3\r\n"
      "file:///home/user/Albums\r\n"
      "\r\n"
      "https://example.com/remote.mp3\r\n"
      "file://otherhost/share/x.mp3\r\n"
      "file:///tmp/last.mp3");
  EXPECT_THAT(paths,
              ElementsAre("/home/user/Music/歌 one.mp3", "/home/user/Albums", "/tmp/last.mp3"));
}

TEST(UriList, NothingUsableGivesNoPaths) {
  EXPECT_THAT(paths_from_uri_list(""), IsEmpty());
  EXPECT_THAT(paths_from_uri_list("\n\n# only a comment\n"), IsEmpty());
  EXPECT_THAT(paths_from_uri_list("not a uri\n"), IsEmpty());
}

}  // namespace
}  // namespace vexan::shell
