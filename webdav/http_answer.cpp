/*
 * Turns a handler's response into the message Beast sends, choosing the framing last, from the
 * announced length, the body's length, the status and the HTTP version. The answer itself keeps
 * the body's bytes alive, through a share of them or by taking over the handler's own, so it can
 * outlive the response it was built from.
 */
#include "webdav/http_answer.h"

#include <algorithm>

#include "webdav/ascii_text.h"
#include "webdav/dav_entry.h"

namespace vexan::webdav {
namespace {

namespace http = boost::beast::http;

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Headers the exchange owns itself: the framing and the connection's handling.
bool is_exchange_header(std::string_view name) {
  for (const std::string_view owned :
       {"Connection", "Trailer", "Transfer-Encoding", "Upgrade", "Content-Length"}) {
    if (iequals_ascii(name, owned)) return true;
  }
  return false;
}

}  // namespace

bool status_has_no_body(unsigned status) {
  return (status >= 100 && status < 200) || status == 204 || status == 304;
}

HttpAnswer build_http_answer(DavResponse response, unsigned http_version,
                             std::chrono::system_clock::time_point now) {
  HttpAnswer answer;
  answer.version(http_version);
  answer.result(response.status);
  answer.set(http::field::server, kServerToken);
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  answer.set(http::field::date, format_http_date(seconds < 0 ? 0 : seconds));
  // Measured before the body is moved out below.
  const std::size_t length = response.body_text().size();
  if (length == 0) answer.set(http::field::content_type, "text/plain; charset=UTF-8");
  for (const auto& [name, value] : response.headers) {
    if (!is_ascii(name) || !is_ascii(value) || name.empty() || is_exchange_header(name)) continue;
    if (iequals_ascii(name, "Content-Type")) {
      answer.set(http::field::content_type, value);
    } else {
      // A repeated name stays as a further header line; set would drop the earlier one.
      answer.insert(name, value);
    }
  }
  if (response.shared_body) {
    // The pointer is read first, because the move that follows empties shared_body.
    answer.body().data = reinterpret_cast<const std::uint8_t*>(response.shared_body->data());
    answer.body().owner = std::move(response.shared_body);
  } else {
    auto owned = std::make_shared<const core::Bytes>(std::move(response.body));
    answer.body().data = owned->data();
    answer.body().owner = std::move(owned);
  }
  answer.body().size = length;
  // An announced length wins over the real one: HEAD of a 200-byte song has an empty body but
  // sends Content-Length 200, and is not chunked even from 32768 on.
  if (response.announced_length) {
    answer.content_length(*response.announced_length);
  } else if (http_version >= 11 && response.status >= 200 && !status_has_no_body(response.status) &&
             length >= kChunkedFrom) {
    answer.chunked(true);
  } else {
    answer.content_length(length);
  }
  return answer;
}

}  // namespace vexan::webdav
