/*
 * Decodes MPEG audio with libmpg123 from a song in memory. Opening installs callbacks that read
 * through a MemoryReader, has the library find the first frame, checks its format and pins it. The
 * decoder then takes over handle and reader, and read() pulls float samples until the data ends or
 * fails; from then on `ended_` keeps reads at 0.
 */
#include "audio/mpg123_decoder.h"

#include <mpg123.h>
#include <sys/types.h>

#include <fmt/format.h>

#include "audio/memory_reader.h"
#include "audio/sample_limits.h"

namespace vexan::audio {
namespace {

// `reader` is the pointer passed to mpg123_open_handle().
ssize_t read(void* reader, void* destination, size_t length) {
  return static_cast<ssize_t>(static_cast<MemoryReader*>(reader)->read(destination, length));
}
// A refused seek comes back as -1, which the library takes as failure, as with lseek().
off_t seek(void* reader, off_t offset, int whence) {
  return static_cast<off_t>(static_cast<MemoryReader*>(reader)->seek(offset, whence));
}

struct HandleDeleter {
  void operator()(mpg123_handle* handle) const {
    mpg123_close(handle);
    mpg123_delete(handle);
  }
};
using Mpg123Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

class Mpg123Decoder final : public Decoder {
 public:
  // The length is asked of `handle_`, since the parameter is already moved from; this relies on
  // `handle_` being declared before `duration_secs_`.
  Mpg123Decoder(std::unique_ptr<MemoryReader> reader, Mpg123Handle handle, int channels,
                int sample_rate)
      : reader_(std::move(reader)),
        handle_(std::move(handle)),
        channels_(channels),
        sample_rate_(sample_rate),
        duration_secs_(whole_seconds(mpg123_length(handle_.get()), sample_rate)) {}

  int channels() const override { return channels_; }
  int sample_rate() const override { return sample_rate_; }
  std::uint32_t duration_secs() const override { return duration_secs_; }
  bool mpeg() const override { return true; }

  std::size_t read(std::span<float> samples) override {
    auto* out = reinterpret_cast<unsigned char*>(samples.data());
    // Rounded down to whole frames: 1001 floats of stereo become 500 frames, or 4000 bytes.
    const std::size_t wanted = (samples.size() / channels_) * channels_ * sizeof(float);
    std::size_t filled = 0;
    while (!ended_ && filled < wanted) {
      std::size_t done = 0;
      const int status = mpg123_read(handle_.get(), out + filled, wanted - filled, &done);
      // Counted before the status is judged, because the call that reports the end can still
      // deliver samples.
      filled += done;
      // The format is pinned at open, so MPG123_NEW_FORMAT only announces the first frame.
      if (status != MPG123_OK && status != MPG123_NEW_FORMAT) ended_ = true;
      // Without this, a call that succeeds but yields nothing would repeat forever.
      if (status == MPG123_OK && done == 0) ended_ = true;
    }
    return filled / sizeof(float);
  }

 private:
  std::unique_ptr<MemoryReader> reader_;  // outlives the handle that reads through it
  Mpg123Handle handle_;
  int channels_;
  int sample_rate_;
  std::uint32_t duration_secs_;
  bool ended_ = false;
};

}  // namespace

AudioResult<std::unique_ptr<Decoder>> open_mpg123_decoder(std::shared_ptr<const core::Bytes> song) {
  int error = MPG123_OK;
  Mpg123Handle handle(mpg123_new(nullptr, &error));
  if (!handle) return AudioError::decode(mpg123_plain_strerror(error));
  // Forced float output is what the encoding check below expects.
  mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_QUIET, 0.0);

  auto reader = std::make_unique<MemoryReader>(std::move(song));
  // No cleanup callback is given, because the unique_ptr keeps ownership of the reader.
  if (mpg123_replace_reader_handle(handle.get(), read, seek, nullptr) != MPG123_OK ||
      mpg123_open_handle(handle.get(), reader.get()) != MPG123_OK) {
    return AudioError::decode(mpg123_strerror(handle.get()));
  }
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  // Asking for the format makes the library look for the first frame, so data without one is
  // declined here.
  if (mpg123_getformat(handle.get(), &rate, &channels, &encoding) != MPG123_OK) {
    return AudioError::decode(
        fmt::format("no MPEG audio frame: {}", mpg123_strerror(handle.get())));
  }
  if (encoding != MPG123_ENC_FLOAT_32 || !playable_layout(channels, rate)) {
    return AudioError::decode(fmt::format(
        "unplayable MPEG stream: {} channels at {} Hz, encoding {}", channels, rate, encoding));
  }
  // Keep that one format for the whole song.
  mpg123_format_none(handle.get());
  mpg123_format(handle.get(), rate, channels, encoding);
  return std::unique_ptr<Decoder>(std::make_unique<Mpg123Decoder>(
      std::move(reader), std::move(handle), channels, static_cast<int>(rate)));
}

}  // namespace vexan::audio
