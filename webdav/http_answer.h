#pragma once

#include <chrono>
#include <cstdint>

#include <memory>

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional.hpp>

#include "webdav/dav_response.h"

namespace vexan::webdav {

// A body Beast sends from bytes that someone else owns, kept alive by a share of them: a
// cached listing goes out without being copied.
struct SharedBytesBody {
  struct value_type {
    std::shared_ptr<const void> owner;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
  };
  static std::uint64_t size(const value_type& body) { return body.size; }

  class writer {
   public:
    using const_buffers_type = boost::asio::const_buffer;
    template <bool isRequest, class Fields>
    writer(const boost::beast::http::header<isRequest, Fields>&, const value_type& body)
        : body_(body) {}
    void init(boost::system::error_code& ec) { ec = {}; }
    boost::optional<std::pair<const_buffers_type, bool>> get(boost::system::error_code& ec) {
      ec = {};
      return {{const_buffers_type(body_.data, body_.size), false}};
    }

   private:
    const value_type& body_;
  };
};

using HttpAnswer = boost::beast::http::response<SharedBytesBody>;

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
