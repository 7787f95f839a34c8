/*
 * Drives a real WebDAV server over loopback sockets while commands start, query and stop it on a
 * simulated player. The fixture registers the server as shared state before a command needs it,
 * start_share() takes the port from the answered URL, and send() puts one raw HTTP request on that
 * port. The tests then compare what an HTTP client sees with what the page's commands answer.
 */
#include "desktop/commands/webdav_share_commands.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "testing/command_harness.h"
#include "testing/loopback_address.h"
#include "webdav/webdav_server.h"

namespace vexan::desktop {
namespace {

using testing::CommandHarness;
using vexan::testing::SimPlayer;

// One request over loopback, read until the server closes or 5 s pass.
std::string send_request(std::uint16_t port, const std::string& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Limits each wait for data, so a silent server gives a short answer instead of a hanging test.
  const timeval limit{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  const sockaddr_in address = vexan::testing::loopback_address(port);
  std::string answer;
  // A failed connect or a partial send leaves the answer empty, which fails the caller's check of
  // the status line. MSG_NOSIGNAL keeps a connection closed by the server from killing the test
  // process with SIGPIPE.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
          static_cast<ssize_t>(request.size())) {
    char chunk[65536];
    // Ends on 0, when the server has closed, and on -1, which includes the timeout. What arrived
    // until then is kept.
    for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;) {
      answer.append(chunk, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return answer;
}

class WebDavShareCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system pick a free port, so the real one is known only from the URL that
    // "start_webdav" answers.
    harness_.host().states().manage(
        std::make_shared<webdav::WebDavServer>(webdav::WebDavServer::Options{"127.0.0.1:0"}));
  }
  void TearDown() override { harness_.invoke("stop_webdav"); }

  // The share started through its command: the address it answers, and where requests go.
  struct Share {
    std::string url;
    std::uint16_t port = 0;
    std::string host;
  };
  Share start_share() {
    const auto started = harness_.invoke("start_webdav");
    EXPECT_TRUE(started.ok) << started.json;
    // The port stays 0 in this case, which a test can check before it sends anything.
    if (!started.ok) return {};
    Share share;
    share.url = nlohmann::json::parse(started.json).get<std::string>();
    share.port = static_cast<std::uint16_t>(std::stoi(share.url.substr(share.url.rfind(':') + 1)));
    share.host = share.url.substr(7);
    return share;
  }
  // One request without a body, at depth 1.
  static std::string send(const Share& share, std::string_view method, std::string_view path) {
    return send_request(share.port, fmt::format("{} {} HTTP/1.1\r\nHost: {}\r\nDepth: 1\r\n"
                                                "Connection: close\r\nContent-Length: 0\r\n\r\n",
                                                method, path, share.host));
  }

  SimPlayer player_;
  CommandHarness harness_{&player_};
};

TEST_F(WebDavShareCommands, StartNeedsAPlayer) {
  // The fixture does not connect by itself, so no player is there yet. The refused start must also
  // leave the status at stopped.
  EXPECT_EQ(harness_.invoke("start_webdav").json, "\"设备未连接，无法启动 WebDAV\"");
  EXPECT_EQ(harness_.invoke("get_webdav_status").json, R"({"type":"stopped"})");
}

TEST_F(WebDavShareCommands, TheServerReachesThePlayerThroughTheCommandsDeviceLock) {
  player_.add_file(0, testing::file_info("夜曲"), core::Bytes(3000, 0x11));
  ASSERT_TRUE(harness_.connect());

  const Share share = start_share();
  ASSERT_TRUE(share.url.starts_with("http://127.0.0.1:")) << share.url;
  EXPECT_EQ(harness_.invoke("get_webdav_status").json,
            fmt::format(R"({{"type":"running","addr":"{}"}})", share.url));

  const auto listing =
      send(share, "PROPFIND", "/%E6%AD%8C%E6%9B%B2/%E5%86%85%E7%BD%AE%E5%AD%98%E5%82%A8/");
  EXPECT_TRUE(listing.starts_with("HTTP/1.1 207")) << listing;
  // The song's size is searched for, since its 3000 bytes can only be listed if the server read
  // the player.
  EXPECT_NE(listing.find("3000"), std::string::npos) << listing;

  EXPECT_EQ(harness_.invoke("stop_webdav").json, "null");
  EXPECT_EQ(harness_.invoke("get_webdav_status").json, R"({"type":"stopped"})");
}

TEST_F(WebDavShareCommands, TheShareAndThePageReadOneWalkAndTheShareEmptiesIt) {
  player_.add_file(0, testing::file_info("夜曲"), core::Bytes(3000, 0x11));
  ASSERT_TRUE(harness_.connect());
  const Share share = start_share();
  ASSERT_NE(share.port, 0);
  ASSERT_TRUE(send(share, "PROPFIND", "/%E6%AD%8C%E6%9B%B2/%E5%86%85%E7%BD%AE%E5%AD%98%E5%82%A8/")
                  .starts_with("HTTP/1.1 207"));
  // Cleared after the share's listing, so any entry found later would come from the page's own
  // command.
  player_.clear_wire_log();
  const auto songs = harness_.invoke("list_songs", R"({"memUnit":0})");
  ASSERT_TRUE(songs.ok) << songs.json;
  EXPECT_NE(songs.json.find("夜曲"), std::string::npos);
  EXPECT_TRUE(player_.wire_log().empty()) << "the page took the share's walk";
  // Lists the playlists once before the change, so an outdated cached walk would show up below as
  // a missing "new".
  ASSERT_TRUE(harness_.invoke("list_playlists", R"({"memUnit":0})").ok);

  const std::string created = send(share, "MKCOL", "/%E6%AD%8C%E5%8D%95/new/");
  ASSERT_TRUE(created.starts_with("HTTP/1.1 201")) << created;
  const auto playlists = harness_.invoke("list_playlists", R"({"memUnit":0})");
  EXPECT_NE(playlists.json.find("\"new\""), std::string::npos)
      << "a playlist made through the share is listed at once: " << playlists.json;
}

}  // namespace
}  // namespace vexan::desktop
