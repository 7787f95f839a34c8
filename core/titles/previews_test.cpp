/*
 * Compares whole preview lists with expected ones, so order, identifiers, titles and the changed
 * flag are all checked together.
 */
#include "core/titles/previews.h"

#include <gtest/gtest.h>

namespace vexan::core::titles {
namespace {

TEST(Previews, SlugPreviewsEachItemInOrder) {
  // Song 7 appears twice to show that repeats are not merged. The second item holds the largest
  // values of both number types, and its title is already in slug form, so it must come out
  // unchanged.
  const std::vector<RenameItemInput> items{
      {7, 0, "赛马"}, {4294967295u, 255, "Sai-Ma"}, {1, 1, ""}, {7, 0, "赛马"}};
  const std::vector<RenamePreview> expected{
      {7, 0, "赛马", "Sai-Ma", true},
      {4294967295u, 255, "Sai-Ma", "Sai-Ma", false},
      {1, 1, "", "", false},
      {7, 0, "赛马", "Sai-Ma", true},
  };
  EXPECT_EQ(preview_slug_items(items), expected);
}

TEST(Previews, StripPreviewsWithAllRemovalsAndTheStopWords) {
  const std::vector<RenameItemInput> items{
      {3, 1, "「歌」"}, {5, 0, ""}, {6, 0, "歌 (Live) foo"}, {8, 0, "赛马"}};
  // The first title strips to nothing, which still counts as a change; the title empty from the
  // start does not.
  const std::vector<RenamePreview> expected{
      {3, 1, "「歌」", "", true},
      {5, 0, "", "", false},
      {6, 0, "歌 (Live) foo", "歌", true},
      {8, 0, "赛马", "赛马", false},
  };
  EXPECT_EQ(preview_strip_items(items, {"foo"}), expected);
}

TEST(Previews, StopWordsReachOnlyTheStripPreview) {
  const std::vector<RenameItemInput> items{{1, 0, "foo bar"}};
  EXPECT_EQ(preview_slug_items(items)[0].new_title, "foo bar");
  EXPECT_EQ(preview_strip_items(items, {"foo"})[0].new_title, "bar");
  EXPECT_EQ(preview_strip_items(items, {})[0].new_title, "foo bar");
}

TEST(Previews, EmptyListGivesEmptyList) {
  EXPECT_TRUE(preview_slug_items({}).empty());
  EXPECT_TRUE(preview_strip_items({}, {"x"}).empty());
}

}  // namespace
}  // namespace vexan::core::titles
