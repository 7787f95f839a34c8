#include "audio/sndfile_decoder.h"

#include <fmt/format.h>
#include <sndfile.h>

#include "audio/memory_reader.h"
#include "audio/sample_limits.h"

namespace vexan::audio {
namespace {

sf_count_t file_length(void* reader) {
  return static_cast<MemoryReader*>(reader)->size();
}
sf_count_t seek(sf_count_t offset, int whence, void* reader) {
  return static_cast<MemoryReader*>(reader)->seek(offset, whence);
}
sf_count_t read(void* destination, sf_count_t count, void* reader) {
  if (count <= 0) return 0;
  return static_cast<sf_count_t>(
      static_cast<MemoryReader*>(reader)->read(destination, static_cast<std::size_t>(count)));
}
sf_count_t write(const void*, sf_count_t, void*) {
  return 0;
}
sf_count_t tell(void* reader) {
  return static_cast<MemoryReader*>(reader)->tell();
}

SF_VIRTUAL_IO memory_io{file_length, seek, read, write, tell};

// The containers the preview plays; libsndfile knows more, which are declined here.
bool is_preview_format(int format) {
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_FLAC:
      return true;
    case SF_FORMAT_OGG:
      return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS;
    default:
      return false;
  }
}

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

class SndfileDecoder final : public Decoder {
 public:
  SndfileDecoder(std::unique_ptr<MemoryReader> reader, SndfileHandle file, const SF_INFO& info)
      : reader_(std::move(reader)), file_(std::move(file)), info_(info) {}

  int channels() const override { return info_.channels; }
  int sample_rate() const override { return info_.samplerate; }
  std::uint32_t duration_secs() const override {
    return whole_seconds(info_.frames, info_.samplerate);
  }

  std::size_t read(std::span<float> samples) override {
    const auto frames = static_cast<sf_count_t>(samples.size() / info_.channels);
    if (frames == 0) return 0;
    const sf_count_t got = sf_readf_float(file_.get(), samples.data(), frames);
    return got <= 0 ? 0 : static_cast<std::size_t>(got) * info_.channels;
  }

 private:
  std::unique_ptr<MemoryReader> reader_;  // outlives the handle that reads through it
  SndfileHandle file_;
  SF_INFO info_;
};

}  // namespace

AudioResult<std::unique_ptr<Decoder>> open_sndfile_decoder(
    std::shared_ptr<const core::Bytes> song) {
  auto reader = std::make_unique<MemoryReader>(std::move(song));
  SF_INFO info{};
  SndfileHandle file(sf_open_virtual(&memory_io, SFM_READ, &info, reader.get()));
  if (!file) return AudioError::decode(sf_strerror(nullptr));
  if (!is_preview_format(info.format)) {
    return AudioError::decode(fmt::format("format 0x{:06x} is not WAV, FLAC or Ogg Vorbis",
                                          static_cast<unsigned>(info.format)));
  }
  if (!playable_layout(info.channels, info.samplerate)) {
    return AudioError::decode(
        fmt::format("unplayable layout: {} channels at {} Hz", info.channels, info.samplerate));
  }
  return std::unique_ptr<Decoder>(
      std::make_unique<SndfileDecoder>(std::move(reader), std::move(file), info));
}

}  // namespace vexan::audio

// libsndfile 1.2.0 leaks the Vorbis setup (about 5.7 KB, allocated by vorbis_info_init) when it
// refuses a malformed Ogg file: sf_open_virtual returns no handle, so nothing of ours could free
// it. LeakSanitizer reads this list in sanitizer builds; it stands here, beside the only caller
// of sf_open_virtual, so that every program that can open such a file carries it. Only that
// allocation is excused: no other code of ours calls into libvorbis.
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:vorbis_info_init\n";
}
