/*
 * Checks a batch by a round trip: the text is parsed back and each pair is compared with its
 * event, the payload still being a string even when it holds escaped quotes of its own.
 */
#include "shell/page_event_batch.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace vexan::shell {
namespace {

TEST(PageEventBatch, KeepsEachEventsNameAndPayloadTextInOrder) {
  const std::vector<PageEvent> events = {
      {"upload-progress", R"({"transferred":16384,"total":40000})"},
      {"rename-progress", R"({"current":1,"total":2,"current_title":"晴天 \"live\"","phase":"x"})"},
      {"device-removed", "{}"},
  };
  const nlohmann::json batch = nlohmann::json::parse(page_event_batch_text(events));
  ASSERT_EQ(batch.size(), events.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(batch[i][0], events[i].name);
    EXPECT_EQ(batch[i][1], events[i].payload);
  }
  // No events still give an array, not null.
  EXPECT_EQ(page_event_batch_text({}), "[]");
}

}  // namespace
}  // namespace vexan::shell
