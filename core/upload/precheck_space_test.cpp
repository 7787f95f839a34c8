/*
 * Runs the space check against a simulated player whose unit sizes are set per case. A table
 * covers the limit to the byte and the absent units; two single tests cover the full refusal text
 * and a failing memory query. The wire log shows that the check sends one query and reads one
 * reply, whatever the outcome.
 */
#include "core/upload/precheck_space.h"

#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "testing/sim_device.h"

namespace vexan::core {
namespace {

using vexan::testing::SimDevice;
using vexan::testing::SimFileInfo;

struct SpaceCase {
  std::string label;
  std::uint8_t unit;
  std::uint64_t data_len;
  std::uint32_t free;
  std::string error;  // empty when the check passes
};

class PrecheckSpace : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(PrecheckSpace, ComparesTheNeedWithTheFreeCountAndOnlyReads) {
  const SpaceCase& c = GetParam();
  SimDevice sim;
  // A size of 0 makes the unit count as absent, which the last two table cases rely on.
  sim.player.set_memory_size(c.unit, c.free);

  const Result<RioMem> mem = precheck_space(sim.transport, c.unit, c.data_len, sim.sleeper);

  if (c.error.empty()) {
    ASSERT_TRUE(mem.ok()) << mem.error().display();
    EXPECT_EQ(mem->free, c.free);
  } else {
    ASSERT_FALSE(mem.ok());
    EXPECT_EQ(mem.error().kind(), CoreError::Kind::Device);
    EXPECT_EQ(mem.error().display(), c.error);
  }
  // The same two calls are expected on success and on refusal, so a write or a second query fails
  // every case.
  EXPECT_EQ(sim.wire(),
            (std::vector<std::string>{fmt::format("control_in 0x68 {} 0", c.unit), "bulk_in 256"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrecheckSpace,
    ::testing::Values(
        SpaceCase{"NeedEqualToFreePasses", 0, 40000, 42048, ""},
        SpaceCase{
            "OneByteMoreFails", 0, 40001, 42048,
            "device error: 存储空间不足：需要 42049 字节（41.1KB），仅有 42048 字节空闲（41.1KB）。"
            "0.0MB used / 0.0MB free / 0.0MB total"},
        SpaceCase{"ZeroBytesNeedOneRecord", 1, 0, 2048, ""},
        SpaceCase{"SdCardAbsentGetsTheHint", 1, 0, 0,
                  "device error: 内存单元 1 不存在（SD 卡未插入？）"},
        SpaceCase{"InternalMemoryAbsentHasNoHint", 0, 0, 0, "device error: 内存单元 0 不存在"}),
    [](const auto& info) { return info.param.label; });

TEST(PrecheckSpaceText, NamesNeedFreeAndTheUnitSummary) {
  SimDevice sim;
  sim.player.set_memory_size(0, 32'000'000);
  SimFileInfo used;
  // The used space comes from the record's size, not from the 16 bytes stored: 32000000 less
  // 28000000 leaves 4000000, short of the 5002048 needed.
  used.record_size = 28'000'000;
  sim.player.add_file(0, used, Bytes(16, 1));

  const Result<RioMem> mem = precheck_space(sim.transport, 0, 5'000'000, sim.sleeper);

  ASSERT_FALSE(mem.ok());
  EXPECT_EQ(mem.error().text(),
            "存储空间不足：需要 5002048 字节（4.8MB），仅有 4000000 字节空闲（3.8MB）。"
            "26.7MB used / 3.8MB free / 30.5MB total");
}

TEST(PrecheckSpaceText, PassesTheMemoryQueryErrorOn) {
  SimDevice sim;
  sim.player.disconnect();

  const Result<RioMem> mem = precheck_space(sim.transport, 0, 10, sim.sleeper);

  ASSERT_FALSE(mem.ok());
  EXPECT_EQ(mem.error().kind(), CoreError::Kind::Usb);
}

}  // namespace
}  // namespace vexan::core
