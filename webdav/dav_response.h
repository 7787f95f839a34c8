#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/bytes.h"

namespace vexan::webdav {

// Bytes of a request or answer body as text.
inline std::string_view as_text(core::ByteView bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// What every method handler answers; the exchange turns it into the HTTP answer.
struct DavResponse {
  std::uint16_t status = 200;
  // Sent in this order; duplicates allowed.
  std::vector<std::pair<std::string, std::string>> headers;
  core::Bytes body;
  // A body shared with the listing cache, sent in place of `body` without a copy.
  std::shared_ptr<const std::string> shared_body = {};
  // The length a HEAD answer announces for the body it leaves out (a song it did not read).
  std::optional<std::uint64_t> announced_length = {};

  // The body as sent: the shared one when there is one.
  std::string_view body_text() const {
    if (shared_body) return *shared_body;
    return as_text(body);
  }

  DavResponse with_header(std::string name, std::string value) && {
    headers.emplace_back(std::move(name), std::move(value));
    return std::move(*this);
  }
};

// A failure or a bare status: no header of its own, the text's UTF-8 bytes as body.
inline DavResponse text_answer(std::uint16_t status, std::string_view text) {
  return DavResponse{status, {}, core::Bytes(text.begin(), text.end())};
}

inline constexpr char kXmlContentType[] = "application/xml; charset=utf-8";

// An XML document (a multistatus or a lock discovery) with its content type.
inline DavResponse xml_answer(std::uint16_t status, std::string_view document) {
  return DavResponse{status, {}, core::Bytes(document.begin(), document.end())}.with_header(
      "Content-Type", kXmlContentType);
}

}  // namespace vexan::webdav
