#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "core/protocol/utf8.h"

namespace vexan::fuzz {

// A broken invariant is a finding like a crash: it names itself and aborts.
inline void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

inline void check_utf8(std::string_view text, const char* what) {
  check(core::is_valid_utf8(core::text_bytes(text)), what);
}

// Reads the input from the front: small choices first, the rest as bytes or text.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  bool flag() { return (byte() & 1) != 0; }
  // Up to the next '\n' (not included), or the rest.
  std::string line() {
    std::string text;
    while (pos_ < size_ && data_[pos_] != '\n') text.push_back(static_cast<char>(data_[pos_++]));
    if (pos_ < size_) ++pos_;
    return text;
  }
  std::span<const std::uint8_t> rest() const { return {data_ + pos_, size_ - pos_}; }
  std::string rest_text() const {
    return std::string(reinterpret_cast<const char*>(data_ + pos_), size_ - pos_);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace vexan::fuzz
