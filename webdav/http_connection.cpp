#include <algorithm>
#include <vector>

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

#include "webdav/ascii_text.h"
#include "webdav/change_handlers.h"
#include "webdav/host_check.h"
#include "webdav/http_answer.h"
#include "webdav/http_connection_impl.h"
#include "webdav/lock_handlers.h"
#include "webdav/put_room.h"
#include "webdav/request_dispatcher.h"

namespace vexan::webdav {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace asio = boost::asio;
using error_code = boost::system::error_code;
using RequestParser = http::request_parser<http::vector_body<std::uint8_t>>;

// How long one answer may take to reach the client.
constexpr std::chrono::minutes kWriteLimit{10};
// A file record stores sizes in 32 bits, so no larger song can be stored.
constexpr std::uint64_t kBodyLimit = UINT32_MAX;
constexpr std::uint32_t kHeaderLimit = 64 * 1024;
// How long a refused request's unread body is drained, so that the client reads the answer
// instead of a reset connection.
constexpr std::chrono::seconds kDrainLimit{1};
constexpr std::size_t kDrainBytes = 1024 * 1024;

constexpr std::string_view kBusyText = "连接过多，请稍后再试";
constexpr std::string_view kBodiesBusyText = "同时上传的数据过多，请稍后再试";
// A chunked body grows in steps that the body budget grants before the bytes arrive: half
// its size again, or this much near the cap. One read brings far less than a step.
constexpr std::size_t kBodyStep = 256 * 1024;

bool is_http_parse_error(const error_code& ec) {
  return ec.category() == http::make_error_code(http::error::bad_method).category() &&
         ec != http::error::end_of_stream && ec != http::error::partial_message;
}

class ConnectionServer {
 public:
  ConnectionServer(HttpConnection& connection, const RequestShares& shares)
      : context_(*connection.context), stream_(std::move(connection.socket)), shares_(shares) {
    // Answers go out in a few writes; waiting to merge them only delays keep-alive clients.
    error_code ignored;
    stream_.socket().set_option(asio::ip::tcp::no_delay(true), ignored);
  }

  void serve() {
    while (serve_one()) {
    }
    error_code ignored;
    stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  }

 private:
  // Runs the connection's own context until the started operation has finished. Between
  // quiet seconds `on_quiet` may cancel it.
  template <class Start, class Quiet>
  error_code run(Start start, Quiet on_quiet) {
    error_code result;
    bool done = false;
    start([&](const error_code& ec, std::size_t) {
      result = ec;
      done = true;
    });
    while (!done) {
      context_.restart();
      context_.run_for(std::chrono::seconds(1));
      if (!done) on_quiet();
    }
    return result;
  }
  template <class Start>
  error_code run(Start start) {
    return run(start, [] {});
  }

  // Sends the answer; false when the connection must end afterwards.
  bool send(DavResponse response, unsigned version, bool keep_alive, bool head) {
    HttpAnswer answer =
        build_http_answer(std::move(response), version, std::chrono::system_clock::now());
    answer.keep_alive(keep_alive);
    const bool headers_only = head || status_has_no_body(answer.result_int());
    http::response_serializer<SharedBytesBody> serializer(answer);
    stream_.expires_after(kWriteLimit);
    const error_code ec = run([&](auto handler) {
      if (headers_only) {
        http::async_write_header(stream_, serializer, handler);
      } else {
        http::async_write(stream_, serializer, handler);
      }
    });
    return !ec && keep_alive;
  }

  bool refuse(std::uint16_t status, std::string_view text, unsigned version) {
    send(text_answer(status, text), version, false, false);
    return false;
  }

  // Answers a request whose body is left unread, and ends the connection.
  bool refuse_unread(DavResponse response, unsigned version) {
    send(std::move(response), version, false, false);
    drain();
    return false;
  }

  // Ends the sending side after a refusal and reads a little of what the client still sends.
  void drain() {
    error_code ec;
    stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ec);
    if (ec) return;
    stream_.expires_after(kDrainLimit);
    std::size_t drained = 0;
    std::vector<char> scratch(16 * 1024);
    while (drained < kDrainBytes) {
      std::size_t got = 0;
      ec = run([&](auto handler) {
        stream_.async_read_some(asio::buffer(scratch),
                                [&, handler](const error_code& e, std::size_t n) mutable {
                                  got = n;
                                  handler(e, n);
                                });
      });
      if (ec) break;
      drained += got;
    }
  }

  // Lets a chunked body grow by a step the budget grants first; false when it has no room.
  static bool make_room(std::vector<std::uint8_t>& body, BodyReservation& reservation) {
    if (body.capacity() - body.size() >= kBodyStep) return true;
    for (const std::size_t step : {std::max(kBodyStep, body.size() / 2), kBodyStep}) {
      if (reservation.hold(body.size() + step)) {
        body.reserve(body.size() + step);
        return true;
      }
    }
    return false;
  }

  // Reads the rest of a request's body; false when the connection ends, answered where the
  // client is owed an answer. A body is counted against `room` and the body budget as it
  // arrives, and must keep up the least rate.
  bool read_body(RequestParser& parser, BodyReservation& reservation, const PutRoom& room,
                 unsigned version) {
    std::vector<std::uint8_t>& body = parser.get().body();
    const bool chunked = !parser.content_length();
    BodyPace pace(shares_.body_pace, std::chrono::steady_clock::now());
    bool too_slow = false;
    const auto keeps_pace = [&] {
      const auto now = std::chrono::steady_clock::now();
      pace.record(now, body.size());
      too_slow = too_slow || pace.too_slow(now);
      return !too_slow;
    };
    while (!parser.is_done()) {
      if (chunked && !make_room(body, reservation)) {
        return refuse_unread(text_answer(503, kBodiesBusyText), version);
      }
      stream_.expires_after(shares_.idle_limit);
      const error_code ec =
          run([&](auto handler) { http::async_read_some(stream_, buffer_, parser, handler); },
              [&] {
                if (!keeps_pace()) stream_.socket().cancel();
              });
      // A body that trickles is cut off like one that stops: it would hold the connection.
      if (too_slow) return false;
      if (ec == http::error::body_limit) return refuse(413, "请求体过大", version);
      // A malformed chunk is the client's fault and gets an answer, not a silent close.
      if (is_http_parse_error(ec)) return refuse(400, "请求无效", version);
      // A body that stops part-way is never handed on: a PUT would store a cut song.
      if (ec) return false;
      if (!keeps_pace()) return false;
      if (auto refused = room.refuse(body.size()))
        return refuse_unread(std::move(*refused), version);
      if (!reservation.hold(body.capacity())) {
        return refuse_unread(text_answer(503, kBodiesBusyText), version);
      }
    }
    return true;
  }

  // Reads and answers one request; false when the connection ends.
  bool serve_one() {
    // Declared before the parser, so that the body's share is given back only once the body
    // itself is gone.
    BodyReservation reservation(*shares_.body_budget);
    RequestParser parser;
    parser.header_limit(kHeaderLimit);
    // A body larger than all bodies together may be could never be held.
    parser.body_limit(std::min(kBodyLimit, shares_.body_budget->cap()));
    stream_.expires_after(shares_.idle_limit);
    error_code ec =
        run([&](auto handler) { http::async_read_header(stream_, buffer_, parser, handler); },
            [&] {
              // A stopped server takes no new request on a connection that is idle.
              if (shares_.stop_flag->load() && buffer_.size() == 0) stream_.socket().cancel();
            });
    if (ec) {
      if (ec == http::error::body_limit) return refuse(413, "请求体过大", 11);
      if (is_http_parse_error(ec)) return refuse(400, "请求无效", 11);
      return false;
    }
    auto& request = parser.get();
    const unsigned version = request.version();
    const auto host = request.find(http::field::host);
    if (host == request.end() || !is_own_host(host->value(), shares_.port)) {
      return refuse(403, "拒绝访问：Host 不是本服务器的地址", version);
    }
    const std::string method(request.method_string());
    std::string depth = "1";
    for (const auto& field : request) {
      if (iequals_ascii(field.name_string(), "Depth")) {
        depth = std::string(field.value());
        break;
      }
    }
    DavRequest dav{method,
                   request.target(),
                   depth,
                   {},
                   request[http::field::if_],
                   request["Lock-Token"],
                   request[http::field::timeout],
                   request[http::field::if_match],
                   request[http::field::if_none_match]};
    PutRoom room;
    if (request.method() == http::verb::put && !parser.is_done()) {
      auto refused = locked_refusal(dav, shares_.share->locks);
      // A chunked body's length is not known yet: its names are judged now, its size as it
      // arrives.
      if (!refused) {
        const auto length = parser.content_length();
        PutPrecheck checked = precheck_put(
            request.target(), length ? std::optional(*length) : std::nullopt, *shares_.device);
        refused = std::move(checked.refused);
        room = checked.room;
      }
      // The body is never read: it could not be stored anyway.
      if (refused) return refuse_unread(std::move(*refused), version);
    }
    if (!parser.is_done() && parser.content_length() &&
        !reservation.hold(*parser.content_length())) {
      return refuse_unread(text_answer(503, kBodiesBusyText), version);
    }
    if (iequals_ascii(request[http::field::expect], "100-continue")) {
      http::response<http::empty_body> interim(http::status::continue_, version);
      stream_.expires_after(shares_.idle_limit);
      // A failure here shows when the body is read.
      (void)run([&](auto handler) { http::async_write(stream_, interim, handler); });
    }
    if (!read_body(parser, reservation, room, version)) return false;
    const bool keep_alive = request.keep_alive();
    dav.body = request.body();
    DavResponse response;
    try {
      response = handle_request(dav, *shares_.device, *shares_.share);
    } catch (...) {
      // What escapes a handler ends only this request, answered with an empty 500.
      send(DavResponse{500, {}, {}}, version, false, false);
      return false;
    }
    return send(std::move(response), version, keep_alive, method == "HEAD");
  }

  asio::io_context& context_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  const RequestShares& shares_;
};

}  // namespace

void serve_connection(std::unique_ptr<HttpConnection> connection, const RequestShares& shares) {
  ConnectionServer(*connection, shares).serve();
}

void refuse_connection(std::unique_ptr<HttpConnection> connection) {
  HttpAnswer answer =
      build_http_answer(text_answer(503, kBusyText), 11, std::chrono::system_clock::now());
  answer.keep_alive(false);
  error_code ec;
  // A fresh socket's send buffer takes the few bytes at once; a client that does not read
  // them loses them rather than stalling the accept thread.
  connection->socket.non_blocking(true, ec);
  http::write(connection->socket, answer, ec);
  connection->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
  connection->socket.close(ec);
}

}  // namespace vexan::webdav
