/*
 * Exercises opening, transfers, reset and locking of the USB transport against fake devices.
 * FakeDevice hands out a FakeHandle that reads its scripted behaviour from a shared FakeState and
 * appends calls to that state's log, so tests check both the results and the exact order of device
 * calls. The OpenedTransport fixture starts from an already opened transport with an empty log. A
 * separate blocking handle counts simultaneous bulk transfers to check the endpoint locks from
 * several threads.
 */
#include "transport_usb/usb_transport.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/core_error.h"
#include "testing/fake_time.h"
#include "testing/log_capture.h"
#include "transport_usb/transfer_error_text.h"

namespace vexan::usb {
namespace {

using core::Bytes;
using core::ControlSetup;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using vexan::testing::CountingSleeper;

// The fields are address, attributes and max packet size. Attributes 0x02 mark a bulk endpoint, so
// this pair passes the checks in open_transport.
constexpr EndpointInfo kGoodIn{0x81, 0x02, 64};
constexpr EndpointInfo kGoodOut{0x02, 0x02, 64};

// What the fake device does and what happened to it, shared by the opener and its handles.
struct FakeState {
  // When set, open() fails with this text as an access-denied error and creates no handle.
  std::optional<std::string> open_failure;
  std::vector<std::string> claim_failures;  // one text per failing attempt, in order
  std::uint8_t alt_setting = 0;
  // By default setting 0 has both endpoints, so a test that changes nothing opens successfully.
  std::map<std::uint8_t, std::vector<EndpointInfo>> endpoints_by_alt{{0, {kGoodIn, kGoodOut}}};
  Bytes control_reply;
  // Fails control and bulk transfers alike until a test resets it.
  std::optional<TransferError> transfer_error;
  std::optional<core::CoreError> alt_failure;

  // Lives in the state rather than the handle, so "release" and "close" can still be read after
  // the handle is destroyed.
  std::vector<std::string> log;
};

// Keeps a reference to the state, so the FakeDevice that owns it must outlive the handle. Tests
// get this by declaring the device before the transport, since destruction runs in reverse order.
class FakeHandle final : public UsbDeviceHandle {
 public:
  explicit FakeHandle(FakeState& state) : state_(state) {}
  ~FakeHandle() override { state_.log.push_back("close"); }

  core::Status claim_interface(std::uint8_t interface) override {
    state_.log.push_back(fmt::format("claim {}", interface));
    // Uses up one scripted failure per attempt, then succeeds: with three texts, attempts 1 to 3
    // fail and the fourth returns success.
    if (claims_ < state_.claim_failures.size()) {
      return core::CoreError::usb(state_.claim_failures[claims_++]);
    }
    return {};
  }
  void release_interface(std::uint8_t interface) override {
    state_.log.push_back(fmt::format("release {}", interface));
  }
  core::Result<std::uint8_t> current_alt_setting(std::uint8_t /*interface*/) override {
    return state_.alt_setting;
  }
  core::Result<std::vector<EndpointInfo>> endpoints(std::uint8_t /*interface*/,
                                                    std::uint8_t alt) override {
    return state_.endpoints_by_alt[alt];
  }
  core::Status set_alt_setting(std::uint8_t interface, std::uint8_t alt) override {
    state_.log.push_back(fmt::format("set_alt {} {}", interface, alt));
    if (state_.alt_failure) return *state_.alt_failure;
    return {};
  }
  TransferOutcome control_transfer(std::uint8_t request_type, ControlSetup setup,
                                   std::span<std::uint8_t> buffer,
                                   std::chrono::milliseconds timeout) override {
    // Logs the size of the buffer, not setup.length, so the entry shows how large a data stage the
    // transport really passed on.
    state_.log.push_back(fmt::format("control 0x{:02x} req=0x{:02x} value={} index={} len={} {}ms",
                                     request_type, setup.request, setup.value, setup.index,
                                     buffer.size(), timeout.count()));
    if (state_.transfer_error) return TransferOutcome::failed(*state_.transfer_error);
    // Copies no more than fits: a 4-byte reply into a 12-byte buffer moves 4 bytes, and the
    // outcome reports 4 rather than 12.
    const std::size_t n = std::min(buffer.size(), state_.control_reply.size());
    std::copy_n(state_.control_reply.begin(), n, buffer.begin());
    return TransferOutcome::done(n);
  }
  TransferOutcome bulk_transfer(std::uint8_t endpoint, std::span<std::uint8_t> buffer) override {
    state_.log.push_back(fmt::format("bulk 0x{:02x} len={}", endpoint, buffer.size()));
    if (state_.transfer_error) return TransferOutcome::failed(*state_.transfer_error);
    // Reports half the buffer as moved, so reads come back short: 2048 bytes asked for give 1024.
    // This shows whether the transport trims its buffer.
    return TransferOutcome::done(buffer.size() / 2);
  }

 private:
  FakeState& state_;
  std::size_t claims_ = 0;
};

// Owns the state that its handles refer to; the member is public so tests can script it before
// opening and read the log afterwards.
class FakeDevice final : public UsbDeviceOpener {
 public:
  core::Result<std::unique_ptr<UsbDeviceHandle>> open() override {
    state.log.push_back("open");
    if (state.open_failure) return core::CoreError::usb_access_denied(*state.open_failure);
    return std::unique_ptr<UsbDeviceHandle>(std::make_unique<FakeHandle>(state));
  }
  FakeState state;
};

// Gives the full message with its "USB transport error: " prefix, so the tests compare what a
// reader of the error would see.
std::string error_text(const core::CoreError& error) {
  return core::core_error_to_string(error);
}

// Three failures mean three pauses and a fourth claim that succeeds. No "release 0" or "close"
// follows in the log, because the returned transport is still alive and holds the claim.
TEST(OpenTransport, ThreeFailedClaimsThenSuccessPausesThreeTimes) {
  FakeDevice device;
  device.state.claim_failures = {"busy 1", "busy 2", "busy 3"};
  CountingSleeper sleeper;

  auto transport = open_transport(device, sleeper);

  ASSERT_TRUE(transport) << error_text(transport.error());
  EXPECT_EQ(sleeper.pauses(), std::vector<std::chrono::milliseconds>(3, kClaimRetryPause));
  EXPECT_THAT(device.state.log, ElementsAre("open", "claim 0", "claim 0", "claim 0", "claim 0"));
}

// The five distinct texts show which failure survives: only "busy 5", labelled attempt 5. Five
// pauses are expected, so the last failure is followed by a pause too.
TEST(OpenTransport, FiveFailedClaimsKeepOnlyTheLastText) {
  FakeDevice device;
  device.state.claim_failures = {"busy 1", "busy 2", "busy 3", "busy 4", "busy 5"};
  CountingSleeper sleeper;

  auto transport = open_transport(device, sleeper);

  ASSERT_FALSE(transport);
  EXPECT_EQ(error_text(transport.error()),
            "USB transport error: claim interface (attempt 5): busy 5");
  EXPECT_EQ(sleeper.pauses(), std::vector<std::chrono::milliseconds>(5, kClaimRetryPause));
  // Nothing was claimed, so nothing is released; the device is closed.
  EXPECT_EQ(device.state.log.back(), "close");
  // A release here would mean that the guard had been created before the claim succeeded.
  EXPECT_EQ(std::ranges::count(device.state.log, "release 0"), 0);
}

// The log holds "open" alone: no claim is tried, and there is no "close" because the failed open
// made no handle. The sleeper stays unused, since pauses belong to the claim step.
TEST(OpenTransport, OpenFailureIsNotRetried) {
  FakeDevice device;
  device.state.open_failure = "Access denied (insufficient permissions)";
  CountingSleeper sleeper;

  auto transport = open_transport(device, sleeper);

  ASSERT_FALSE(transport);
  EXPECT_EQ(error_text(transport.error()),
            "USB transport error: open device: Access denied (insufficient permissions)");
  // The step's text goes in front; what the failure is stays for the caller to read.
  EXPECT_TRUE(transport.error().access_denied());
  EXPECT_THAT(sleeper.pauses(), IsEmpty());
  EXPECT_THAT(device.state.log, ElementsAre("open"));
}

// Covers a missing endpoint and a wrong transfer type on each side. The IN endpoint is looked up
// first, so the two get ep_out cases need a good 0x81 entry to reach the second check. The last
// case offers a bulk endpoint at 0x01, which must not stand in for 0x02 because the lookup goes by
// address.
TEST(OpenTransport, EndpointChecksReleaseEverythingOnFailure) {
  const struct {
    const char* name;
    std::vector<EndpointInfo> endpoints;
    const char* text;
  } cases[] = {
      {"no 0x81",
       {kGoodOut},
       "USB transport error: get ep_in 0x81: specified endpoint does not exist on this interface"},
      {"0x02 is interrupt",
       {kGoodIn, {0x02, 0x03, 64}},
       "USB transport error: get ep_out 0x02: incorrect endpoint type"},
      {"0x81 is interrupt",
       {{0x81, 0x03, 64}, kGoodOut},
       "USB transport error: get ep_in 0x81: incorrect endpoint type"},
      {"no 0x02",
       {kGoodIn, {0x01, 0x02, 64}},
       "USB transport error: get ep_out 0x02: specified endpoint does not exist on this "
       "interface"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDevice device;
    device.state.endpoints_by_alt[0] = c.endpoints;
    CountingSleeper sleeper;

    auto transport = open_transport(device, sleeper);

    ASSERT_FALSE(transport);
    EXPECT_EQ(error_text(transport.error()), c.text);
    // The release must come before the close, and exactly once; this holds whether the first or
    // the second lookup failed.
    EXPECT_THAT(device.state.log, ElementsAre("open", "claim 0", "release 0", "close"));
  }
}

// If the lookup always read setting 0, both endpoints would be found and opening would succeed.
// Failing on 0x02 shows that setting 1 was the one examined.
TEST(OpenTransport, LooksAtTheCurrentAlternateSetting) {
  FakeDevice device;
  device.state.alt_setting = 1;
  device.state.endpoints_by_alt[1] = {kGoodIn};  // setting 0 has both, setting 1 lacks 0x02
  CountingSleeper sleeper;

  auto transport = open_transport(device, sleeper);

  ASSERT_FALSE(transport);
  EXPECT_EQ(error_text(transport.error()),
            "USB transport error: get ep_out 0x02: specified endpoint does not exist on this "
            "interface");
}

// Exactly one "release 0" shows that the claim moved to the transport: a guard that still held it
// would add a second release at the end of open_transport.
TEST(OpenTransport, DestroyingTheTransportReleasesThenCloses) {
  FakeDevice device;
  CountingSleeper sleeper;
  {
    auto transport = open_transport(device, sleeper);
    ASSERT_TRUE(transport);
  }
  EXPECT_THAT(device.state.log, ElementsAre("open", "claim 0", "release 0", "close"));
}

// The member order matters: transport_ is destroyed first, and its handle still writes "release 0"
// and "close" into the state inside device_.
class OpenedTransport : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = open_transport(device_, sleeper_);
    ASSERT_TRUE(opened);
    transport_ = std::move(opened).value();
    // Drops the "open" and "claim 0" entries, so each test's log holds only the calls it makes
    // itself.
    device_.state.log.clear();
  }

  FakeDevice device_;
  CountingSleeper sleeper_;
  std::unique_ptr<UsbTransport> transport_;
};

// Twelve bytes are requested and four arrive. The result must have size 4, not 12 with zeros
// behind the data, and the short reply is no error.
TEST_F(OpenedTransport, ShortControlReplyIsReturnedAsItCame) {
  device_.state.control_reply = {1, 2, 3, 4};

  const auto reply =
      transport_->control_in({.request = 0x68, .value = 1, .index = 0, .length = 12});

  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, (Bytes{1, 2, 3, 4}));
  EXPECT_THAT(device_.state.log,
              ElementsAre("control 0xc0 req=0x68 value=1 index=0 len=12 15000ms"));
}

// The setup leaves length out, yet len=3 is logged, because the transport sizes the buffer from
// the data. The request type 0x40 is kVendorOut.
TEST_F(OpenedTransport, ControlOutSendsItsDataAsVendorRequest) {
  const Bytes data{9, 8, 7};
  ASSERT_TRUE(transport_->control_out({.request = 0x05, .value = 2, .index = 3}, data));
  EXPECT_THAT(device_.state.log,
              ElementsAre("control 0x40 req=0x05 value=2 index=3 len=3 15000ms"));
}

// Runs each failure kind through all four transfer calls. Requests 0x60 and 0x07 check the zero
// padding, since 0x07 must not shrink to 0x7. Only Other shows its code, here -99. Disconnected
// comes third, and the kinds after it still get their own texts, so a raised gone flag doesn't
// stop later transfers from being submitted.
TEST_F(OpenedTransport, FailureTextsNameTheStepWithTwoHexDigits) {
  const struct {
    TransferError error;
    const char* control_in;
    const char* control_out;
    const char* bulk_in;
    const char* bulk_out;
  } cases[] = {
      {{TransferFailure::Cancelled},
       "USB transport error: control_in(req=0x60): transfer was cancelled",
       "USB transport error: control_out(req=0x07): transfer was cancelled",
       "USB transport error: bulk_in: transfer was cancelled",
       "USB transport error: bulk_out: transfer was cancelled"},
      {{TransferFailure::Stall},
       "USB transport error: control_in(req=0x60): endpoint stalled",
       "USB transport error: control_out(req=0x07): endpoint stalled",
       "USB transport error: bulk_in: endpoint stalled",
       "USB transport error: bulk_out: endpoint stalled"},
      {{TransferFailure::Disconnected},
       "USB transport error: control_in(req=0x60): device disconnected",
       "USB transport error: control_out(req=0x07): device disconnected",
       "USB transport error: bulk_in: device disconnected",
       "USB transport error: bulk_out: device disconnected"},
      {{TransferFailure::Fault},
       "USB transport error: control_in(req=0x60): hardware fault or protocol violation",
       "USB transport error: control_out(req=0x07): hardware fault or protocol violation",
       "USB transport error: bulk_in: hardware fault or protocol violation",
       "USB transport error: bulk_out: hardware fault or protocol violation"},
      {{TransferFailure::InvalidArgument},
       "USB transport error: control_in(req=0x60): invalid or unsupported argument",
       "USB transport error: control_out(req=0x07): invalid or unsupported argument",
       "USB transport error: bulk_in: invalid or unsupported argument",
       "USB transport error: bulk_out: invalid or unsupported argument"},
      {{TransferFailure::Other, -99},
       "USB transport error: control_in(req=0x60): unknown (error -99)",
       "USB transport error: control_out(req=0x07): unknown (error -99)",
       "USB transport error: bulk_in: unknown (error -99)",
       "USB transport error: bulk_out: unknown (error -99)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control_in);
    device_.state.transfer_error = c.error;
    const Bytes packet(64);
    EXPECT_EQ(error_text(transport_->control_in({.request = 0x60, .length = 12}).error()),
              c.control_in);
    EXPECT_EQ(error_text(transport_->control_out({.request = 0x07}, packet).error()),
              c.control_out);
    EXPECT_EQ(error_text(transport_->bulk_in(0x81, 64).error()), c.bulk_in);
    EXPECT_EQ(error_text(transport_->bulk_out(0x02, packet).error()), c.bulk_out);
  }
}

// The addresses are passed the wrong way round on purpose: 0x02 to the read and 0x81 to the write.
// The log must still show the read on 0x81 and the write on 0x02, the endpoints found when the
// device was opened.
TEST_F(OpenedTransport, BulkCallsUseTheirOwnEndpointWhateverIsPassed) {
  const Bytes packet(64);
  const auto read = transport_->bulk_in(0x02, 2048);
  ASSERT_TRUE(transport_->bulk_out(0x81, packet));

  ASSERT_TRUE(read);
  EXPECT_EQ(read->size(), 1024u);  // the fake answers half: a short read is no failure
  EXPECT_THAT(device_.state.log, ElementsAre("bulk 0x81 len=2048", "bulk 0x02 len=64"));
}

// A stall leaves nothing behind in the transport: the second read succeeds without a reset or a
// reopening in between.
TEST_F(OpenedTransport, AFailedTransferLeavesTheTransportUsable) {
  device_.state.transfer_error = TransferError{TransferFailure::Stall};
  ASSERT_FALSE(transport_->bulk_in(0x81, 64));
  device_.state.transfer_error.reset();
  EXPECT_TRUE(transport_->bulk_in(0x81, 64));
}

// The second call fails with a plain USB error and its text gets the reset step in front. Both
// calls appear in the log because the fake records the call before it fails.
TEST_F(OpenedTransport, ResetSelectsAlternateSettingZero) {
  ASSERT_TRUE(transport_->reset());
  device_.state.alt_failure = core::CoreError::usb("Resource busy");
  const auto failed = transport_->reset();
  ASSERT_FALSE(failed);
  EXPECT_EQ(error_text(failed.error()),
            "USB transport error: reset (set_alt_setting): Resource busy");
  EXPECT_THAT(device_.state.log, ElementsAre("set_alt 0 0", "set_alt 0 0"));
}

// The flag stays up once raised, so the five kinds that must leave it down run first and it is
// checked before Disconnected is tried. Afterwards each of the four transfer calls must return a
// device-gone error.
TEST_F(OpenedTransport, OnlyAVanishedDeviceIsCalledGoneInTheErrorAndByTheLink) {
  const Bytes packet(64);
  for (const TransferFailure kind :
       {TransferFailure::Cancelled, TransferFailure::Stall, TransferFailure::Fault,
        TransferFailure::InvalidArgument, TransferFailure::Other}) {
    device_.state.transfer_error = TransferError{kind};
    EXPECT_FALSE(transport_->bulk_in(0x81, 64).error().device_gone());
    EXPECT_FALSE(transport_->control_in({.request = 0x60, .length = 12}).error().device_gone());
  }
  EXPECT_FALSE(transport_->device_gone());

  device_.state.transfer_error = TransferError{TransferFailure::Disconnected};
  EXPECT_TRUE(transport_->control_in({.request = 0x60, .length = 12}).error().device_gone());
  EXPECT_TRUE(transport_->control_out({.request = 0x07}, packet).error().device_gone());
  EXPECT_TRUE(transport_->bulk_in(0x81, 64).error().device_gone());
  EXPECT_TRUE(transport_->bulk_out(0x02, packet).error().device_gone());
  EXPECT_TRUE(transport_->device_gone());
}

// Adding the step's text must keep the kind of the error: device_gone() has to hold on the
// returned error as well as on the transport, whose flag reset raises itself.
TEST_F(OpenedTransport, AResetThatFindsNoDeviceSaysSoUnderTheSameText) {
  device_.state.alt_failure =
      core::CoreError::usb_device_gone("No such device (it may have been disconnected)");
  const auto failed = transport_->reset();
  ASSERT_FALSE(failed);
  EXPECT_EQ(error_text(failed.error()),
            "USB transport error: reset (set_alt_setting): No such device (it may have been "
            "disconnected)");
  EXPECT_TRUE(failed.error().device_gone());
  EXPECT_TRUE(transport_->device_gone());
}

// Length 0 counts as no whole packet and warns, while 64 is exactly one packet of 64 and doesn't,
// so one record is expected from two reads. Both reads still reach the device.
TEST_F(OpenedTransport, ReadOfNoWholePacketsIsSubmittedWithAWarning) {
  vexan::testing::LogCapture logs;

  ASSERT_TRUE(transport_->bulk_in(0x81, 0));
  ASSERT_TRUE(transport_->bulk_in(0x81, 64));

  EXPECT_THAT(device_.state.log, ElementsAre("bulk 0x81 len=0", "bulk 0x81 len=64"));
  const auto records = logs.records("vexan_transport_usb");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, spdlog::level::warn);
  EXPECT_EQ(records[0].message,
            "Submitting transfer with length 0 which is not a multiple of max packet size 64 on "
            "IN endpoint 81");
}

// A device whose bulk transfers wait until released, counting how many run at once on each
// endpoint.
class BlockingHandle final : public UsbDeviceHandle {
 public:
  core::Status claim_interface(std::uint8_t) override { return {}; }
  void release_interface(std::uint8_t) override {}
  core::Result<std::uint8_t> current_alt_setting(std::uint8_t) override { return std::uint8_t{0}; }
  core::Result<std::vector<EndpointInfo>> endpoints(std::uint8_t, std::uint8_t) override {
    return std::vector<EndpointInfo>{kGoodIn, kGoodOut};
  }
  core::Status set_alt_setting(std::uint8_t, std::uint8_t) override { return {}; }
  TransferOutcome control_transfer(std::uint8_t, ControlSetup, std::span<std::uint8_t>,
                                   std::chrono::milliseconds) override {
    return TransferOutcome::done(0);
  }
  TransferOutcome bulk_transfer(std::uint8_t endpoint, std::span<std::uint8_t> buffer) override {
    // Guards the counters, which threads on both endpoints change. The wait below gives the mutex
    // up, so another transfer can enter while this one still counts as running.
    std::unique_lock lock(mutex_);
    int& running = running_[endpoint];
    ++running;
    most_[endpoint] = std::max(most_[endpoint], running);
    // Remembers an overlap once seen, since the counts fall back to zero before the test looks.
    // The running reference stays valid even if this lookup inserts a key, because std::map
    // doesn't move its elements.
    both_seen_ = both_seen_ || (running_[0x81] > 0 && running_[0x02] > 0);
    changed_.notify_all();
    // Ends on a notification from another transfer or after 20 ms, whichever comes first. The
    // limit lets a transfer finish when no other one arrives, so the test can't hang here.
    changed_.wait_for(lock, std::chrono::milliseconds(20));
    --running;
    return TransferOutcome::done(buffer.size());
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::uint8_t, int> running_;
  std::map<std::uint8_t, int> most_;
  bool both_seen_ = false;
};

class BlockingDevice final : public UsbDeviceOpener {
 public:
  core::Result<std::unique_ptr<UsbDeviceHandle>> open() override {
    auto handle = std::make_unique<BlockingHandle>();
    // The transport takes ownership of the handle; this plain pointer lets the test read the
    // counters and is valid only while the transport lives.
    handle_ = handle.get();
    return std::unique_ptr<UsbDeviceHandle>(std::move(handle));
  }
  BlockingHandle* handle_ = nullptr;
};

// Starts four reads and four writes at once. Without the endpoint locks, several reads could wait
// in the handle together and push the maximum above 1; a single lock for both directions would
// keep a read and a write from ever overlapping.
TEST(UsbTransportLocks, OneTransferPerEndpointWhileReadAndWriteOverlap) {
  BlockingDevice device;
  CountingSleeper sleeper;
  auto transport = open_transport(device, sleeper);
  ASSERT_TRUE(transport);
  const Bytes packet(64);

  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] { EXPECT_TRUE((*transport)->bulk_in(0x81, 64)); });
    threads.emplace_back([&] { EXPECT_TRUE((*transport)->bulk_out(0x02, packet)); });
  }
  // With all threads joined, the counters below can be read without taking the handle's mutex.
  for (std::thread& t : threads) t.join();

  EXPECT_EQ(device.handle_->most_[0x81], 1);
  EXPECT_EQ(device.handle_->most_[0x02], 1);
  EXPECT_TRUE(device.handle_->both_seen_);
}

}  // namespace
}  // namespace vexan::usb
