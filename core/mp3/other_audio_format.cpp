#include "core/mp3/other_audio_format.h"

#include <algorithm>
#include <string_view>

#include "core/mp3/ebml_doc_type.h"
#include "core/mp3/iso_media_audio.h"
#include "core/protocol/byte_order.h"

namespace vexan::core {
namespace {

bool text_at(ByteView data, std::size_t at, std::string_view text) {
  return at + text.size() <= data.size() &&
         std::equal(text.begin(), text.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
}

// WAV format tags of MPEG audio: 0x0050 (Layers I and II) and 0x0055 (Layer III).
bool is_mpeg_wave_format(std::uint32_t tag) {
  return tag == 0x0050 || tag == 0x0055;
}

// Whether the "fmt " chunk of a WAV file names a codec other than MPEG audio; false when no
// such chunk can be read. An extensible format (0xFFFE) names its codec in the first two bytes
// of its subformat, at 24.
bool wave_names_other_codec(ByteView file) {
  constexpr std::size_t kChunkHeader = 8;
  constexpr std::uint32_t kExtensible = 0xFFFE;
  constexpr std::size_t kSubformat = 24;
  for (std::size_t pos = 12; pos + kChunkHeader <= file.size();) {
    const std::size_t size = read_u32_le(file, pos + 4);
    const std::size_t body = pos + kChunkHeader;
    if (text_at(file, pos, "fmt ")) {
      if (size < 2 || body + 2 > file.size()) return false;
      std::uint32_t tag = read_le(file, body, 2);
      if (tag == kExtensible) {
        if (size < kSubformat + 2 || body + kSubformat + 2 > file.size()) return false;
        tag = read_le(file, body + kSubformat, 2);
      }
      return !is_mpeg_wave_format(tag);
    }
    pos = body + size + (size & 1);  // chunks are padded to an even length
  }
  return false;
}

// Whether a CAF file's first chunk, its audio description, names a codec other than MPEG audio
// (".mp1", ".mp2", ".mp3"); false when it cannot be read.
bool caf_names_other_codec(ByteView file) {
  constexpr std::size_t kFormatId = 28;  // file header 8, chunk header 12, sample rate 8
  if (!text_at(file, 8, "desc") || kFormatId + 4 > file.size()) return false;
  return !text_at(file, kFormatId, ".mp1") && !text_at(file, kFormatId, ".mp2") &&
         !text_at(file, kFormatId, ".mp3");
}

// Signatures at the start of files whose codecs are never MPEG audio.
constexpr std::string_view kOtherSignatures[] = {"OggS", "fLaC", "wvpk", "MAC ", "#!AMR", "ADIF"};

}  // namespace

bool opens_other_audio_format(ByteView audio) {
  if (std::ranges::any_of(kOtherSignatures, [&](std::string_view signature) {
        return text_at(audio, 0, signature);
      })) {
    return true;
  }
  if (text_at(audio, 0, "FORM")) return text_at(audio, 8, "AIFF") || text_at(audio, 8, "AIFC");
  if (text_at(audio, 0, "RIFF") && text_at(audio, 8, "WAVE")) return wave_names_other_codec(audio);
  if (text_at(audio, 0, "caff")) return caf_names_other_codec(audio);
  // WebM carries only Vorbis and Opus audio; Matroska may carry MPEG audio and is searched.
  if (ebml_doc_type(audio) == "webm") return true;
  if (text_at(audio, 4, "ftyp")) {
    const auto holds_mpeg = iso_media_holds_mpeg_audio(audio);
    return holds_mpeg && !*holds_mpeg;
  }
  return false;
}

}  // namespace vexan::core
