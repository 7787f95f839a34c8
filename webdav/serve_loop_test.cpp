/*
 * Drives AcceptFailureLog with made-up times instead of sleeping, then checks the captured log for
 * how many records came out and what they say.
 */
#include "webdav/serve_loop.h"

#include <gtest/gtest.h>

#include "core/log.h"
#include "testing/log_capture.h"

namespace vexan::webdav {
namespace {

using namespace std::chrono_literals;

TEST(AcceptFailureLog, LogsAtMostOnceASecondWithTheCountInBetween) {
  const vexan::testing::LogCapture logs;
  AcceptFailureLog failures(*core::log::get("vexan_webdav"));
  const auto start = std::chrono::steady_clock::time_point(100s);
  // Ten failures a second for three seconds, as the accept thread's pause allows.
  for (int i = 0; i < 30; ++i) failures.record("Too many open files", start + i * 100ms);
  const auto records = logs.records("vexan_webdav");
  // Records fall at 0 s, 1 s and 2 s, since a gap of exactly one second logs again. The second
  // counts failures 1 to 10, itself included.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].message, "WebDAV 服务器 recv 错误: Too many open files");
  EXPECT_EQ(records[1].message, "WebDAV 服务器 recv 错误: Too many open files（1 秒内共 10 次）");
  EXPECT_EQ(records[2].level, spdlog::level::warn);
}

}  // namespace
}  // namespace vexan::webdav
