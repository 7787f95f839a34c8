/*
 * Checks the fixed bits with known bytes, and the shape and distinctness of generated ids.
 */
#include "sync/sync_rule_id.h"

#include <regex>
#include <set>

#include <gtest/gtest.h>

namespace vexan::sync {
namespace {

TEST(SyncRuleId, VersionAndVariantBitsAreSet) {
  std::array<std::uint8_t, 16> ones{};
  ones.fill(0xFF);
  // All-one and all-zero inputs show that bits are both cleared and set: byte 6 becomes 4f or 40,
  // byte 8 bf or 80.
  EXPECT_EQ(uuid_v4_text(ones), "ffffffff-ffff-4fff-bfff-ffffffffffff");
  EXPECT_EQ(uuid_v4_text({}), "00000000-0000-4000-8000-000000000000");
}

TEST(SyncRuleId, NewIdsHaveTheTextFormAndDiffer) {
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string id = new_rule_id();
    EXPECT_TRUE(std::regex_match(id, form)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 50u);
}

}  // namespace
}  // namespace vexan::sync
