#pragma once

#include <string>

#include "core/bytes.h"

namespace vexan::core {

struct Gb18030Text {
  std::string text;  // UTF-8, each error decoded as U+FFFD
  // Whether any malformed or incomplete sequence occurred, the end of the input included.
  bool had_errors = false;
};

// The WHATWG gb18030 decoder (the one the Encoding Standard also uses for the label GBK):
// one- and two-byte sequences through the gb18030 index, four-byte sequences through the
// gb18030 ranges index.
Gb18030Text decode_gb18030(ByteView bytes);

}  // namespace vexan::core
