#pragma once

#include <chrono>
#include <cstdint>

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/vector_body.hpp>

#include "webdav/dav_response.h"

namespace vexan::webdav {

using HttpAnswer = boost::beast::http::response<boost::beast::http::vector_body<std::uint8_t>>;

// The product token of the Server header.
inline constexpr std::string_view kServerToken = "vexan-webdav";
// From this announced length on, HTTP/1.1 answers are sent chunked.
inline constexpr std::size_t kChunkedFrom = 32768;

// The HTTP answer of a handler's response: Server and Date first, then a preset
// "text/plain; charset=UTF-8" for an empty body, then the handler's headers (non-ASCII
// pairs and framing headers left out; a Content-Type replaces the preset one), then the
// framing: chunked for HTTP/1.1 from 32768 bytes on, else Content-Length.
HttpAnswer build_http_answer(DavResponse response, unsigned http_version,
                             std::chrono::system_clock::time_point now);

// Whether an answer of this status carries no body on the wire.
bool status_has_no_body(unsigned status);

}  // namespace vexan::webdav
