/*
 * Exercises the server over real loopback sockets, from the request bytes to the answer bytes. The
 * fixture starts a server on a free port before each of its tests and stops it afterwards, and a
 * small raw client sends handwritten requests, so that headers, chunking and connection handling
 * are compared literally. Behind the server sits a simulated player, whose slots show what a
 * request really changed. The last two tests do without the fixture, because they examine starts
 * that are refused.
 */
#include "webdav/webdav_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "testing/byte_pattern.h"
#include "testing/loopback_address.h"
#include "testing/mpeg_audio.h"
#include "testing/sim_transport.h"
#include "webdav/webdav_test_fixture.h"

namespace vexan::webdav {
namespace {

using vexan::testing::byte_pattern;
using vexan::testing::mpeg_audio;

// A raw client socket with a receive time limit, so that no test can hang on the server.
class RawClient {
 public:
  // Connects at once and keeps the outcome instead of asserting it, because one test expects the
  // connection to be refused.
  explicit RawClient(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    // Five seconds for a single receive, not for the whole answer.
    const timeval limit{5, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    const sockaddr_in address = vexan::testing::loopback_address(port);
    connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawClient() { ::close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return connected_; }
  void send(std::string_view text) const {
    // MSG_NOSIGNAL turns a write to a closed connection into a failed check; without it SIGPIPE
    // could end the whole test program.
    ASSERT_EQ(::send(fd_, text.data(), text.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(text.size()));
  }
  // Reads until `marker` has arrived, the peer closes, or the time limit passes.
  std::string read_until(std::string_view marker = {}) {
    char chunk[65536];
    // With an empty marker the loop ends when the peer closes or a receive fails, so the request
    // should ask for the connection to be closed.
    while (marker.empty() || received_.find(marker) == std::string::npos) {
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      // Zero means the peer has closed; a negative count is an error, the time limit included.
      if (n <= 0) break;
      received_.append(chunk, static_cast<std::size_t>(n));
    }
    // Returns everything received since the connection was opened, so a second call repeats what
    // the first returned.
    return received_;
  }

 private:
  int fd_;
  bool connected_ = false;
  std::string received_;
};

// Asks the server to close after the answer, which is what lets the client read to the end without
// a marker. Extra headers must bring their own line ends, as in "Depth: 0\r\n", since they are
// pasted in front of Content-Length.
std::string http_request(std::string_view method, std::string_view target, std::uint16_t port,
                         std::string_view extra_headers = "", std::string_view body = "") {
  return fmt::format(
      "{} {} HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nConnection: close\r\n{}"
      "Content-Length: {}\r\n\r\n{}",
      method, target, port, extra_headers, body.size(), body);
}

// Header block and body of a whole answer.
struct RawAnswer {
  std::string head;
  std::string body;
};
RawAnswer split_answer(const std::string& raw) {
  const std::size_t end = raw.find("\r\n\r\n");
  if (end == std::string::npos) return {raw, ""};
  // The head keeps the line end of its last header (+2), so tests can match whole header lines;
  // the body starts after the blank line (+4).
  return {raw.substr(0, end + 2), raw.substr(end + 4)};
}

// Declares the server in the derived class, so it is destroyed before the player and device of the
// base fixture that it works on.
class ServerTest : public testing::DavTest {
 protected:
  void SetUp() override {
    const auto started = server.start(device);
    ASSERT_TRUE(started.ok()) << started.error().display();
    url = *started;
    // The server was asked for port 0, so the real port is taken from what follows the last colon
    // of the URL.
    port = static_cast<std::uint16_t>(std::stoi(url.substr(url.rfind(':') + 1)));
  }
  void TearDown() override { server.stop(); }

  // Opens a fresh connection for each request and reads until the server closes it.
  RawAnswer exchange(const std::string& raw_request) {
    RawClient client(port);
    EXPECT_TRUE(client.connected());
    client.send(raw_request);
    return split_answer(client.read_until());
  }

  WebDavServer server{{.address = "127.0.0.1:0", .clock = &clock}};
  std::string url;
  std::uint16_t port = 0;
};

TEST_F(ServerTest, StatusFollowsStartAndStop) {
  EXPECT_EQ(webdav_status_to_json(server.status()).dump(),
            fmt::format("{{\"type\":\"running\",\"addr\":\"{}\"}}", url));
  // A refused second start must leave the running server and its status as they were.
  const auto again = server.start(device);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().display(), "WebDAV 服务器已在运行");
  EXPECT_EQ(std::get<webdav_status::Running>(server.status()).addr, url);

  server.stop();
  EXPECT_EQ(webdav_status_to_json(server.status()).dump(), "{\"type\":\"stopped\"}");
  // The variable still holds the port of the stopped server, so a successful connection would mean
  // that its socket is still open.
  EXPECT_FALSE(RawClient(port).connected()) << "nothing listens after stop";
  // Stopping a stopped server has to be harmless; the fixture's teardown does it again.
  server.stop();
  EXPECT_EQ(webdav_status_to_json(server.status()).dump(), "{\"type\":\"stopped\"}");
}

TEST_F(ServerTest, OptionsGoesOutWithTheExchangeHeadersAroundTheHandlers) {
  const RawAnswer answer = exchange(http_request("OPTIONS", "/", port));
  const std::string expected_tail =
      "Content-Type: text/plain; charset=UTF-8\r\n"
      "DAV: 1, 2\r\n"
      "Allow: OPTIONS, PROPFIND, PROPPATCH, GET, HEAD, PUT, DELETE, MKCOL, LOCK, UNLOCK\r\n"
      "MS-Author-Via: DAV\r\n"
      "Content-Length: 0\r\n"
      "Connection: close\r\n";
  // The date changes from run to run, so the head is compared in two halves around it.
  EXPECT_TRUE(answer.head.starts_with("HTTP/1.1 200 OK\r\nServer: vexan-webdav\r\nDate: "))
      << answer.head;
  EXPECT_TRUE(answer.head.ends_with(expected_tail)) << answer.head;
  EXPECT_TRUE(answer.body.empty());
}

TEST_F(ServerTest, ErrorTextGoesOutWithoutContentType) {
  const RawAnswer answer = exchange(http_request("PROPFIND", "/elsewhere", port, "Depth: 0\r\n"));
  EXPECT_TRUE(answer.head.starts_with("HTTP/1.1 404 Not Found\r\n")) << answer.head;
  EXPECT_EQ(answer.head.find("Content-Type"), std::string::npos);
  // The text has five characters of three UTF-8 bytes each, which makes 15; the header counts
  // bytes, not characters.
  EXPECT_NE(answer.head.find("Content-Length: 15\r\n"), std::string::npos);
  EXPECT_EQ(answer.body, "路径未找到");
}

TEST_F(ServerTest, RefusesAForeignHost) {
  // In turn another name, the right address with a wrong port, an empty value, and the address
  // without its port.
  for (const char* host : {"evil.example:8765", "127.0.0.1:1", "", "127.0.0.1"}) {
    const std::string raw = fmt::format(
        "OPTIONS / HTTP/1.1\r\nHost: {}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n", host);
    const RawAnswer answer = exchange(raw);
    EXPECT_TRUE(answer.head.starts_with("HTTP/1.1 403 Forbidden\r\n")) << host;
    EXPECT_EQ(answer.body, "拒绝访问：Host 不是本服务器的地址");
  }
  // Leaving the header out is refused just like a wrong value.
  const RawAnswer missing =
      exchange("OPTIONS / HTTP/1.1\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
  EXPECT_TRUE(missing.head.starts_with("HTTP/1.1 403 Forbidden\r\n"));
  // The name localhost is accepted in any case, provided that the port is right.
  const RawAnswer localhost = exchange(
      fmt::format("OPTIONS / HTTP/1.1\r\nHost: LocalHost:{}\r\nConnection: close\r\n\r\n", port));
  EXPECT_TRUE(localhost.head.starts_with("HTTP/1.1 200 OK\r\n"));
}

TEST_F(ServerTest, DepthHeaderIsMatchedWithoutCaseAndTheFirstCounts) {
  add_song(0, "D:\\a.mp3", byte_pattern(10));
  // Counts the response elements of the answer, one for the folder itself and one for each member
  // listed.
  const auto responses = [&](std::string_view headers) {
    const std::string body =
        exchange(http_request("PROPFIND", "/歌曲/内置存储/", port, headers)).body;
    std::size_t count = 0;
    for (std::size_t at = body.find("<D:response>"); at != std::string::npos;
         at = body.find("<D:response>", at + 1)) {
      ++count;
    }
    return count;
  };
  // Without the header the folder and its one song are listed, as for depth 1.
  EXPECT_EQ(responses(""), 2u);
  EXPECT_EQ(responses("depth: 0\r\n"), 1u);
  // If the last header counted, this would give 2.
  EXPECT_EQ(responses("Depth: 0\r\nDepth: 1\r\n"), 1u);
}

TEST_F(ServerTest, GetIsByteExactAndChunkedFrom32768Bytes) {
  // The two sizes lie on either side of the limit: 32768 bytes go out chunked, 32767 with a
  // Content-Length.
  const core::Bytes big = byte_pattern(32768);
  const core::Bytes small = byte_pattern(32767, 5);
  add_song(0, "D:\\big.mp3", big);
  add_song(0, "D:\\small.mp3", small);

  const RawAnswer chunked = exchange(http_request("GET", "/歌曲/内置存储/big.mp3", port));
  EXPECT_NE(chunked.head.find("Content-Type: audio/mpeg\r\nTransfer-Encoding: chunked\r\n"),
            std::string::npos)
      << chunked.head;
  // 32768 is 8000 in hexadecimal, so the whole song is one chunk, followed by the empty chunk that
  // ends the body.
  EXPECT_EQ(chunked.body,
            fmt::format("8000\r\n{}\r\n0\r\n\r\n", std::string(big.begin(), big.end())));

  const RawAnswer plain = exchange(http_request("GET", "/歌曲/内置存储/small.mp3", port));
  EXPECT_NE(plain.head.find("Content-Length: 32767\r\n"), std::string::npos) << plain.head;
  EXPECT_EQ(plain.body, std::string(small.begin(), small.end()));

  const RawAnswer head = exchange(http_request("HEAD", "/歌曲/内置存储/small.mp3", port));
  EXPECT_EQ(head.head.substr(head.head.find("\r\nServer")).substr(0, 10),
            plain.head.substr(plain.head.find("\r\nServer")).substr(0, 10));
  // The answer to HEAD states the length that GET would send, with no body behind it.
  EXPECT_NE(head.head.find("Content-Length: 32767\r\n"), std::string::npos);
  EXPECT_TRUE(head.body.empty());
}

TEST_F(ServerTest, PutWaitsForTheBodyAfterTheInterimAnswer) {
  const core::Bytes song = mpeg_audio(5000);
  RawClient client(port);
  // Sends the header alone. The folder name mixes raw UTF-8 with percent escapes, which must
  // decode to the same card folder.
  client.send(fmt::format(
      "PUT /歌曲/SD%E5%8D%A1/new.mp3 HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nConnection: close\r\n"
      "Expect: 100-continue\r\nContent-Length: {}\r\n\r\n",
      port, song.size()));
  // The song is held back until the interim answer has arrived, so a server that waited for the
  // body first would fail here.
  EXPECT_EQ(client.read_until("\r\n\r\n"), "HTTP/1.1 100 Continue\r\n\r\n");
  client.send(std::string(song.begin(), song.end()));
  // The client returns the interim answer again, so its 25 bytes are cut off: 21 for the status
  // line and 4 for the two line ends.
  const RawAnswer answer = split_answer(client.read_until().substr(25));
  EXPECT_TRUE(answer.head.starts_with("HTTP/1.1 201 Created\r\n")) << answer.head;
  ASSERT_EQ(player.files(1).size(), 1u);
  // Compared byte for byte with what the client sent, in the slots of unit 1.
  EXPECT_EQ(player.files(1)[0].data, song);
}

TEST_F(ServerTest, ARequestUnderWayWhenTheServerStopsIsStillAnswered) {
  add_song(0, "D:\\a.mp3", byte_pattern(10));
  // Holding the device keeps the request from being finished until the lease is released below.
  std::optional<core::DeviceLease> held(device->lock());
  RawClient client(port);
  client.send(http_request("GET", "/歌曲/内置存储/a.mp3", port));
  // Gives the server time to accept the connection and read the request before it is stopped.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Has to return while the request still waits for the device; if it waited for that request, the
  // test would hang here, because the lease is released afterwards.
  server.stop();
  held.reset();
  const RawAnswer answer = split_answer(client.read_until());
  EXPECT_TRUE(answer.head.starts_with("HTTP/1.1 200 OK\r\n")) << answer.head;
  EXPECT_EQ(answer.body.size(), 10u);
}

TEST_F(ServerTest, DeleteSucceedsWithAnEmptyTextAnswer) {
  add_song(0, "D:\\a.mp3", byte_pattern(10));
  const RawAnswer answer = exchange(http_request("DELETE", "/歌曲/内置存储/a.mp3", port));
  EXPECT_TRUE(answer.head.starts_with("HTTP/1.1 204 No Content\r\n")) << answer.head;
  // The answer keeps its content type and a zero length although it has no body.
  EXPECT_NE(answer.head.find("Content-Type: text/plain; charset=UTF-8\r\n"), std::string::npos);
  EXPECT_NE(answer.head.find("Content-Length: 0\r\n"), std::string::npos);
  EXPECT_TRUE(answer.body.empty());
  EXPECT_TRUE(player.files(0).empty());
}

TEST_F(ServerTest, KeepAliveServesSeveralRequestsAndBadRequestsGet400) {
  RawClient client(port);
  // Does not ask for the connection to be closed, so the requests below share one.
  const std::string options = fmt::format("OPTIONS / HTTP/1.1\r\nHost: 127.0.0.1:{}\r\n\r\n", port);
  client.send(options);
  // Sent without waiting for the first answer, so the server must keep the bytes that arrive early
  // and treat them as the next request.
  client.send(options);
  client.send("NOT A REQUEST\r\n\r\n");
  const std::string all = client.read_until();
  std::size_t oks = 0;
  for (std::size_t at = all.find("HTTP/1.1 200 OK"); at != std::string::npos;
       at = all.find("HTTP/1.1 200 OK", at + 1)) {
    ++oks;
  }
  // Both valid requests are answered before the malformed one gets its 400.
  EXPECT_EQ(oks, 2u);
  EXPECT_NE(all.find("HTTP/1.1 400 Bad Request"), std::string::npos) << all;
}

TEST_F(ServerTest, ABodyNoSongCouldHoldIsRefusedUnread) {
  // The announced length does not fit in 32 bits, and just three bytes follow. The refusal must
  // therefore come from the header, as the rest of the body never arrives.
  const RawAnswer answer =
      exchange(fmt::format("PUT /歌曲/SD%E5%8D%A1/a.mp3 HTTP/1.1\r\nHost: 127.0.0.1:{}\r\n"
                           "Content-Length: 5000000000\r\n\r\nabc",
                           port));
  EXPECT_TRUE(answer.head.starts_with("HTTP/1.1 413 Payload Too Large\r\n")) << answer.head;
  EXPECT_EQ(answer.body, "请求体过大");
  EXPECT_TRUE(player.files(1).empty());
}

TEST_F(ServerTest, AnIdleConnectionIsClosedOnceTheServerStops) {
  RawClient client(port);
  client.send(fmt::format("OPTIONS / HTTP/1.1\r\nHost: 127.0.0.1:{}\r\n\r\n", port));
  // Reads the first answer to its end, so the connection is idle when the server stops.
  EXPECT_NE(client.read_until("Content-Length: 0\r\n\r\n").find("200 OK"), std::string::npos);
  server.stop();
  const auto before = std::chrono::steady_clock::now();
  client.read_until();
  // Four seconds is less than the client's five-second limit, so a receive that merely timed out
  // fails the check.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(4))
      << "closed by the server, not by the client's time limit";
}

TEST_F(ServerTest, RestartEmptiesTheCacheAndBindsThePortAgain) {
  // "HTTP/1.1 " is nine characters long, so the status code starts at offset 9. The request also
  // puts the one listing into the cache.
  ASSERT_EQ(exchange(http_request("PROPFIND", "/歌曲/内置存储/", port)).head.find("207"), 9u);
  EXPECT_EQ(server.cache().size(), 1u);
  server.stop();
  EXPECT_EQ(server.cache().size(), 1u) << "stop leaves the cache";
  // A second server on the same port shows that the stop has released it.
  WebDavServer same_port{{.address = fmt::format("127.0.0.1:{}", port), .clock = &clock}};
  ASSERT_TRUE(same_port.start(device).ok());
  same_port.stop();
  ASSERT_TRUE(server.start(device).ok());
  // Starting, not stopping, is what empties the cache.
  EXPECT_EQ(server.cache().size(), 0u);
}

TEST_F(ServerTest, FreedBodyMemoryGoesBackToTheSystemOnceForEachLargeBody) {
  // Declared before the server whose callback refers to it, so it outlives that server; atomic
  // because the callback may run on another thread.
  std::atomic<int> returned{0};
  WebDavServer counting{
      {.address = "127.0.0.1:0", .clock = &clock, .return_memory = [&] { ++returned; }}};
  const auto started = counting.start(device);
  ASSERT_TRUE(started.ok());
  const auto counting_port = static_cast<std::uint16_t>(std::stoi(started->substr(17)));
  const auto put = [&](std::string_view name, std::size_t size) {
    const core::Bytes song = mpeg_audio(size);
    RawClient client(counting_port);
    client.send(
        http_request("PUT", fmt::format("/歌曲/内置存储/{}", name), counting_port, "",
                     std::string_view(reinterpret_cast<const char*>(song.data()), song.size())));
    // The server closes the connection only once the body is dropped.
    return split_answer(client.read_until()).head.substr(0, 20);
  };
  // A 2 MiB body is large enough to trigger the callback once.
  EXPECT_EQ(put("large.mp3", 2 << 20), "HTTP/1.1 201 Created");
  EXPECT_EQ(returned.load(), 1);
  // A body of 5000 bytes leaves the count where it was.
  EXPECT_EQ(put("small.mp3", 5000), "HTTP/1.1 201 Created");
  EXPECT_EQ(returned.load(), 1);
  EXPECT_EQ(put("second.mp3", 3 << 20), "HTTP/1.1 201 Created");
  EXPECT_EQ(returned.load(), 2);
  counting.stop();
}

TEST(WebDavServerStart, RefusesWithoutADeviceButNotWhileTheLockIsBusy) {
  // Created without a transport, so no device is connected.
  auto device = std::make_shared<vexan::testing::MemoryDeviceLock>();
  WebDavServer server{{.address = "127.0.0.1:0"}};
  EXPECT_EQ(webdav_status_to_json(server.status()).dump(), "{\"type\":\"stopped\"}");
  const auto refused = server.start(device);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().display(), "设备未连接，无法启动 WebDAV");
  EXPECT_EQ(webdav_status_to_json(server.status()).dump(), "{\"type\":\"stopped\"}");

  // With the lock held, start cannot get a lease and so skips the check for a connected device,
  // though none is there.
  const auto busy = device->lock();
  EXPECT_TRUE(server.start(device).ok()) << "a held lock counts as a device in use";
  server.stop();
}

TEST(WebDavServerStart, ReportsAPortThatIsTaken) {
  vexan::testing::SimPlayer player;
  auto device = std::make_shared<vexan::testing::MemoryDeviceLock>(
      std::make_unique<vexan::testing::SimTransport>(player));
  WebDavServer first{{.address = "127.0.0.1:0"}};
  const auto url = first.start(device);
  ASSERT_TRUE(url.ok());
  // Without the scheme, the URL is just the address and port that the options expect.
  const std::string address = url->substr(std::string("http://").size());
  WebDavServer second{{.address = address}};
  const auto refused = second.start(device);
  ASSERT_FALSE(refused.ok());
  // The part after the colon is the system's own text for a port in use.
  EXPECT_EQ(refused.error().display(),
            fmt::format("绑定 {} 失败: Address already in use", address));
  // A failed bind returns before the status is touched.
  EXPECT_EQ(webdav_status_to_json(second.status()).dump(), "{\"type\":\"stopped\"}");

  WebDavServer outside{{.address = "0.0.0.0:0"}};
  EXPECT_FALSE(outside.start(device).ok()) << "only the loopback address is served";
}

}  // namespace
}  // namespace vexan::webdav
