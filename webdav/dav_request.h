#pragma once

#include <string_view>

#include "core/bytes.h"

namespace vexan::webdav {

// What the dispatcher reads of one request: views of the request thread's values.
struct DavRequest {
  std::string_view method = {};
  std::string_view url = {};     // the target as received: not decoded, with any query
  std::string_view depth = "1";  // "1" when the request has no Depth header
  core::ByteView body = {};
  // The headers that locking reads; empty when absent.
  std::string_view if_header = {};
  std::string_view lock_token = {};
  std::string_view timeout = {};
  // The conditional headers of a PUT; empty when absent.
  std::string_view if_match = {};
  std::string_view if_none_match = {};
};

}  // namespace vexan::webdav
