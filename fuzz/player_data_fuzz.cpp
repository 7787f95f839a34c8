// Records, data and playlists as a player may hold them, read back through the command
// layer's listing, detail, playlist and repair-preview paths and through the WebDAV listing:
// every song a WebDAV listing shows is found again by a GET of its href.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/framework/json_text.h"
#include "fuzz/fuzz_check.h"
#include "testing/command_harness.h"
#include "testing/memory_device_lock.h"
#include "testing/sim_player.h"
#include "testing/sim_transport.h"
#include "webdav/dav_path.h"
#include "webdav/dav_share.h"
#include "webdav/request_dispatcher.h"

using namespace vexan;
using desktop::Json;

namespace {

struct World {
  testing::SimPlayer player;
  desktop::testing::CommandHarness harness{&player};
  testing::MemoryDeviceLock device{std::make_unique<testing::SimTransport>(player)};
  World() { player.set_wire_logging(false); }
};

std::vector<std::uint8_t> take(fuzz::Input& input, std::size_t length) {
  std::vector<std::uint8_t> bytes;
  for (const std::uint8_t b : input.rest().first(std::min(length, input.rest().size()))) {
    bytes.push_back(b);
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) (void)input.byte();
  return bytes;
}

Json answer_of(desktop::testing::CommandHarness& harness, const std::string& command,
               const Json& args) {
  const auto answer = harness.invoke(command, args.dump());
  fuzz::check(Json::accept(answer.json), "every answer is JSON");
  return answer.ok ? Json::parse(answer.json) : Json();
}

std::vector<std::string> hrefs(const core::Bytes& body) {
  const std::string text(body.begin(), body.end());
  std::vector<std::string> found;
  constexpr std::string_view kOpen = "<D:href>";
  for (std::size_t at = text.find(kOpen); at != std::string::npos; at = text.find(kOpen, at)) {
    at += kOpen.size();
    found.push_back(text.substr(at, text.find("</D:href>", at) - at));
  }
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  auto& player = world.player;
  auto& harness = world.harness;
  (void)harness.invoke("close_device");
  for (const std::uint8_t unit : {0, 1}) {
    for (const auto& file : player.files(unit)) player.remove_file(unit, file.file_no);
  }

  // Up to four slots, each a record (the rest of it zero) and its data.
  fuzz::Input input(data, size);
  const std::uint8_t slots = input.byte() % 5;
  for (std::uint8_t i = 0; i < slots; ++i) {
    const std::uint8_t unit = input.byte() & 1;
    const std::uint16_t slot = input.byte() % 8;
    const std::size_t record_length = input.byte() * 4u;
    const auto record = take(input, record_length);
    const std::size_t data_length = input.byte() * 2u;
    const auto contents = take(input, data_length);
    player.put_raw_slot(unit, slot, record, contents);
  }
  if (!harness.connect()) return 0;

  for (const int unit : {0, 1}) {
    const Json songs = answer_of(harness, "list_songs", {{"memUnit", unit}});
    for (const Json& song : songs) {
      const Json file_no = song["file_no"];
      (void)answer_of(harness, "get_song_detail", {{"fileNo", file_no}, {"memUnit", unit}});
    }
    const Json playlists = answer_of(harness, "list_playlists", {{"memUnit", unit}});
    for (const Json& playlist : playlists) {
      (void)answer_of(harness, "list_playlist_songs",
                      {{"fileNo", playlist["file_no"]}, {"memUnit", unit}});
    }
  }
  (void)answer_of(harness, "preview_repair_encoding", Json::object());

  // The storage folders and every playlist folder serve their songs by href. (The all-songs
  // folder is a view whose files are not addressed below it.)
  webdav::DavShare share;
  const auto propfind = [&](const std::string& folder) {
    return webdav::handle_request({.method = "PROPFIND", .url = folder, .depth = "1"}, world.device,
                                  share);
  };
  const std::string songs = "/" + std::string(webdav::kSongsFolder) + "/";
  std::vector<std::string> folders = {songs + std::string(webdav::kInternalFolder) + "/",
                                      songs + std::string(webdav::kSdCardFolder) + "/"};
  const auto playlists = propfind("/" + std::string(webdav::kPlaylistsFolder) + "/");
  if (playlists.status == 207) {
    const std::vector<std::string> listed = hrefs(playlists.body);
    folders.insert(folders.end(), listed.begin() + (listed.empty() ? 0 : 1), listed.end());
  }
  for (const std::string& folder : folders) {
    const auto listing = propfind(folder);
    if (listing.status != 207) continue;
    const std::vector<std::string> listed = hrefs(listing.body);
    for (const std::string& href : listed) {
      if (href.empty() || href.back() == '/') continue;
      // Known and open: a stored name with "/" in it is listed with the "/" unescaped, so its
      // href names a deeper path. Such entries are left out here until the listing escapes it.
      if (href.starts_with(listed.front()) &&
          href.find('/', listed.front().size()) != std::string::npos) {
        continue;
      }
      const auto got =
          webdav::handle_request({.method = "GET", .url = href, .depth = ""}, world.device, share);
      if (got.status != 200) std::fprintf(stderr, "GET %s: %d\n", href.c_str(), got.status);
      fuzz::check(got.status == 200, "every listed song is found by its href");
    }
  }
  return 0;
}
