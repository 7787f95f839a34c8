#include "shell/brotli_decode.h"

#include <brotli/decode.h>

namespace vexan::shell {

std::optional<std::string> brotli_decode(std::span<const unsigned char> compressed,
                                         std::size_t expected_size) {
  // One byte of slack tells a stream that is longer than announced from an exact one.
  std::string out(expected_size + 1, '\0');
  std::size_t out_size = out.size();
  const BrotliDecoderResult result = BrotliDecoderDecompress(
      compressed.size(), compressed.data(), &out_size, reinterpret_cast<uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != expected_size) {
    return std::nullopt;
  }
  out.resize(out_size);
  return out;
}

}  // namespace vexan::shell
