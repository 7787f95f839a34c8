// Every multi-step exchange ends a failure with "CRIOABRT", and the abort never changes the
// error: a transport failure injected at each wire call of each exchange in turn.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/device/delete.h"
#include "core/device/download.h"
#include "core/device/upload.h"
#include "testing/byte_pattern.h"
#include "testing/sim_device.h"

namespace vexan::core {
namespace {

using testing::SimDevice;
using testing::WireEvent;

constexpr std::uint32_t kFileNo = 321;

struct Exchange {
  std::string name;
  std::function<Status(SimDevice&)> run;
};

RioFile record_of(std::size_t size) {
  RioFile record;
  record.file_no = kFileNo;
  record.size = static_cast<std::uint32_t>(size);
  record.type = kFileTypeMpg3;
  return record;
}

// Seeds the file the exchanges work on, in slot 0 so that a search is one read.
void seed(SimDevice& sim) {
  sim.player.add_file(0, {.file_no = kFileNo, .slot = 0}, testing::byte_pattern(20'000));
}

std::vector<Exchange> exchanges() {
  const Bytes data = testing::byte_pattern(20'000);
  return {
      {"delete",
       [](SimDevice& sim) { return delete_file(sim.transport, 0, kFileNo, sim.sleeper); }},
      {"upload",
       [data](SimDevice& sim) {
         return upload_file(
             sim.transport, 0, data, record_of(data.size()), std::nullopt,
             [](std::uint32_t, std::uint32_t) {}, sim.sleeper);
       }},
      {"overwrite",
       [data](SimDevice& sim) {
         return overwrite_file(sim.transport, 0, kFileNo, data, record_of(data.size()),
                               std::nullopt, sim.sleeper);
       }},
      {"download",
       [](SimDevice& sim) -> Status {
         Result<DownloadedFile> file = download_file(sim.transport, 0, kFileNo, {}, sim.sleeper);
         if (!file.ok()) return std::move(file).error();
         return {};
       }},
  };
}

TEST(TransferFailures, EveryFailedStepEndsWithTheAbortAndKeepsItsError) {
  for (const Exchange& exchange : exchanges()) {
    SimDevice clean;
    seed(clean);
    ASSERT_TRUE(exchange.run(clean).ok()) << exchange.name;
    const std::vector<WireEvent> steps = clean.player.wire_log();

    for (std::size_t step = 1; step <= steps.size(); ++step) {
      SCOPED_TRACE(exchange.name + " failing at step " + std::to_string(step) + ": " +
                   testing::describe(steps[step - 1]));
      SimDevice sim;
      seed(sim);
      const CoreError injected = CoreError::usb("injected at step " + std::to_string(step));
      // A control request is retried, so it must fail on all four attempts.
      const bool control = steps[step - 1].kind == WireEvent::Kind::ControlIn;
      sim.player.fail_call(step, injected, control ? 4 : 1);

      const Status status = exchange.run(sim);

      ASSERT_FALSE(status.ok());
      EXPECT_EQ(status.error(), injected);
      const std::vector<std::string> wire = sim.wire();
      EXPECT_EQ(wire.size(), step + (control ? 3 : 0) + 1);
      EXPECT_EQ(wire.back(), "bulk_out CRIOABRT");
      EXPECT_EQ(sim.player.aborts(), 1u);
    }
  }
}

TEST(TransferFailures, VanishedDeviceKeepsTheFirstErrorThoughTheAbortFails) {
  SimDevice sim;
  seed(sim);
  const Bytes data = testing::byte_pattern(40'000);
  const Status status = upload_file(
      sim.transport, 0, data, record_of(data.size()), std::nullopt,
      [&](std::uint32_t, std::uint32_t) { sim.player.disconnect(); }, sim.sleeper);

  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().display(), "USB transport error: bulk_out: device disconnected");
  const std::vector<std::string> wire = sim.wire();
  ASSERT_GE(wire.size(), 2u);
  // The second block's announcement is the first call after the player vanished.
  EXPECT_TRUE(wire[wire.size() - 2].starts_with("bulk_out CRIODATA"));
  EXPECT_TRUE(wire[wire.size() - 2].ends_with(" failed"));
  EXPECT_EQ(wire.back(), "bulk_out CRIOABRT failed");
}

}  // namespace
}  // namespace vexan::core
