/*
 * Gives each test its own player, clock and share, and passes requests directly to handle_request.
 * Songs and playlists go straight into the player, while requests reach it through the transport
 * inside the device lock. The members depend on their declared order: device is built from player,
 * share from clock, and cache from share.
 */
#pragma once

// Test support: a simulated player behind a device lock, a clock the test moves, and
// readable forms of answers.

#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/protocol/fidl.h"
#include "testing/fake_time.h"
#include "testing/memory_device_lock.h"
#include "testing/sim_player.h"
#include "testing/sim_transport.h"
#include "webdav/dav_response.h"
#include "webdav/listing_cache.h"
#include "webdav/request_dispatcher.h"

namespace vexan::webdav::testing {

using vexan::testing::ManualMonotonicClock;

inline std::string body_text(const DavResponse& response) {
  return std::string(response.body_text());
}

inline core::Bytes bytes_of(std::string_view text) {
  return core::Bytes(text.begin(), text.end());
}

// A player with a device lock around it, the way the server reaches it.
class DavTest : public ::testing::Test {
 protected:
  DavResponse request(std::string_view method, std::string_view url, std::string_view depth = "1",
                      core::ByteView body = {}) {
    return handle_request(DavRequest{.method = method, .url = url, .depth = depth, .body = body},
                          *device, share);
  }
  DavResponse request(const DavRequest& dav) { return handle_request(dav, *device, share); }
  // Only the transport inside the lock becomes null; device itself stays valid, so a test can
  // still send requests and read the player's log.
  void unplug() { device->replace(nullptr); }
  // Counts the whole log, so the cost of one request is the difference between readings before and
  // after it.
  std::size_t wire_calls() const { return player.wire_log().size(); }

  std::uint32_t add_song(std::uint8_t unit, std::string name, core::Bytes data) {
    return player.add_file(unit, vexan::testing::SimFileInfo{.name = std::move(name)},
                           std::move(data));
  }
  std::uint32_t add_playlist(std::uint8_t unit, std::string name,
                             const std::vector<core::FidlEntry>& entries) {
    return player.add_playlist(unit, std::move(name), core::serialize_fidl(entries));
  }

  vexan::testing::SimPlayer player;
  std::shared_ptr<vexan::testing::MemoryDeviceLock> device =
      std::make_shared<vexan::testing::MemoryDeviceLock>(
          std::make_unique<vexan::testing::SimTransport>(player));
  ManualMonotonicClock clock;
  DavShare share{clock};
  // A reference into share, so a test works on the same cache that request() passes on.
  ListingCache& cache = share.cache;
};

}  // namespace vexan::webdav::testing
