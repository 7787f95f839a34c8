/*
 * Builds small files in memory whose opening bytes claim one format or another, puts MPEG frames
 * behind them, and checks that the opening alone decides whether those frames count. Integer and
 * box helpers feed the per-format builders; an MP4 is nested from the inside out, from descriptor
 * to sample entry to track to movie. Each finished file is a row of one table, and one loop runs
 * every row through both holds_mpeg_audio and probe_mp3. The builders keep no shared state, so
 * rows can be added or reordered freely.
 */
#include "core/mp3/other_audio_format.h"

#include <gtest/gtest.h>

#include <string_view>

#include "core/id3/id3_test_tag.h"
#include "core/mp3/holds_mpeg_audio.h"
#include "core/mp3/mp3_test_frames.h"
#include "core/mp3/probe_mp3.h"

namespace vexan::core {
namespace {

using testing::append_frames;
using testing::bytes_of;
using testing::concat;
using testing::free_format_frames;
using testing::id3_header;
using testing::k128kbps44100;
using testing::kMpeg1Layer3;

using Data = std::vector<std::uint8_t>;
using namespace std::string_view_literals;

Data number(std::uint32_t value, int width, bool big_endian) {
  Data out;
  for (int i = 0; i < width; ++i) {
    // Picks which byte of the value goes out at step i: 0x0102 in four bytes is 00 00 01 02
    // big-endian and 02 01 00 00 little-endian. The width must not exceed 4, since shifting a
    // 32-bit value by 32 or more is undefined.
    const int shift = 8 * (big_endian ? width - 1 - i : i);
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  return out;
}

Data le(std::uint32_t value, int width) {
  return number(value, width, false);
}

// 30 frames of 128 kbps, rich enough to be believed wherever they stand.
Data mpeg_frames() {
  Data frames;
  append_frames(frames, 30, kMpeg1Layer3, k128kbps44100, 0);
  return frames;
}

// A WAV file: a "fmt " chunk of `fmt` and a data chunk of `audio`.
Data wave(const Data& fmt, const Data& audio) {
  // The form type and the first chunk's name are written as one string because no size stands
  // between them. No pad byte is written after the fmt body, so its length must be even, as 16, 20
  // and 40 are.
  const Data chunks = concat({bytes_of("WAVEfmt "), le(std::uint32_t(fmt.size()), 4), fmt,
                              bytes_of("data"), le(std::uint32_t(audio.size()), 4), audio});
  // The RIFF size leaves out its own eight bytes: with a 16-byte format it is 36 plus the audio.
  return concat({bytes_of("RIFF"), le(std::uint32_t(chunks.size()), 4), chunks});
}

Data wave_format(std::uint16_t tag) {
  return concat({le(tag, 2), le(2, 2), le(44100, 4), le(176400, 4), le(4, 2), le(16, 2)});
}

// WAVE_FORMAT_EXTENSIBLE, whose subformat names the codec.
Data extensible_format(std::uint16_t codec) {
  // The 16 basic bytes and the 2 + 2 + 4 after them put the codec at offset 24, where
  // wave_names_other_codec looks once it has read the tag 0xFFFE. The whole body is 40 bytes; cut
  // to 20, it ends before the codec.
  return concat(
      {wave_format(0xFFFE), le(22, 2), le(16, 2), le(3, 4), le(codec, 2),
       Data{0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}});
}

// A CAF file whose audio description names `format`.
Data caf(std::string_view format) {
  // The eight-byte chunk size is big-endian 32: sample rate 8, format 4 and 20 zeros. This puts
  // the format at 8 + 12 + 8 = 28, the offset caf_names_other_codec reads.
  return concat({bytes_of("caff"), Data{0, 1, 0, 0}, bytes_of("desc"), Data(7, 0), Data{32},
                 Data{0x40, 0xE5, 0x88, 0x80, 0, 0, 0, 0}, bytes_of(format), Data(20, 0)});
}

// An EBML header naming `doc_type`, as Matroska and WebM files open.
Data ebml(std::string_view doc_type) {
  const Data fields =
      concat({Data{0x42, 0x86, 0x81, 0x01},  // EBML version 1
              Data{0x42, 0x82, std::uint8_t(0x80 | doc_type.size())}, bytes_of(doc_type)});
  // A size with its top bit set is a one-byte EBML length, so this holds only for fields shorter
  // than 127 bytes. For "webm" they take 4 + 3 + 4 = 11, giving 0x8B.
  return concat({Data{0x1A, 0x45, 0xDF, 0xA3, std::uint8_t(0x80 | fields.size())}, fields});
}

Data cut(Data data, std::size_t size) {
  data.resize(size);
  return data;
}

Data box(std::string_view type, const Data& body) {
  // The size counts the box's own eight-byte header, so an empty body gives 8.
  return concat({number(std::uint32_t(8 + body.size()), 4, true), bytes_of(type), body});
}

// An elementary-stream descriptor naming the decoder's object type (0x40 AAC, 0x6B MP3).
Data esds(std::uint8_t object_type) {
  const Data decoder = {0x04, 13, object_type, 0x15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The outer length covers the three bytes before the decoder descriptor and all 15 of that
  // descriptor, tag and length included: 18.
  const Data stream = concat({Data{0x03, std::uint8_t(3 + decoder.size()), 0, 1, 0}, decoder});
  return box("esds", concat({Data(4, 0), stream}));
}

// A sample entry of audio: the sound description of `version` (QuickTime's 1 adds 16 bytes),
// then its boxes.
Data audio_entry(std::string_view type, const Data& boxes, std::uint16_t version = 0) {
  // The inner boxes start right after these fields, so the length must match the version written
  // below, or a reader would look for them in the wrong place.
  Data fields(version == 1 ? 44 : 28, 0);
  fields[7] = 1;  // data reference index
  fields[9] = static_cast<std::uint8_t>(version);
  return box(type, concat({fields, boxes}));
}

Data track(const Data& entry) {
  // The entry count is fixed at 1, so pass exactly one sample entry; a movie with more streams
  // joins several tracks instead.
  const Data stsd = box("stsd", concat({Data(4, 0), number(1, 4, true), entry}));
  return box("trak", box("mdia", box("minf", box("stbl", stsd))));
}

// An MP4 file whose movie holds `tracks`, its media data the MPEG frames.
Data mp4(const Data& tracks) {
  // The sv suffix keeps the zero bytes inside the brand string; as a plain C string it would end
  // at the first of them.
  return concat({box("ftyp", bytes_of("M4A \0\0\0\0M4A isom"sv)), box("moov", tracks),
                 box("mdat", mpeg_frames())});
}

// What an Ogg or other file's packets may hold: header-like groups that confirm one another,
// here real frames. Whether the scan believes them depends only on how the file opens.
TEST(OtherAudioFormats, FilesOfAnotherFormatHoldNoMpegAudio) {
  const Data frames = mpeg_frames();
  // The frame scan finds nothing in free format whatever the file's opening, so in these rows only
  // `holds` shows that the format was recognised.
  const Data free_format = free_format_frames(50, 400);
  // A format check that cannot read the codec answers false, and the data is then searched. That
  // is why rows with a missing, cut or overlong header expect the frames to be found.
  const struct {
    const char* name;
    Data data;
    bool holds;
    std::uint32_t found;  // what the frame scan finds: it cannot step through free format
  } cases[] = {
      {"the frames alone", frames, true, 1},
      {"behind junk that is no signature", concat({bytes_of("Oggs"), Data(200, 0), frames}), true,
       1},
      {"Ogg", concat({bytes_of("OggS"), Data(200, 0), frames}), false, 0},
      {"Ogg, free format", concat({bytes_of("OggS"), Data(200, 0), free_format}), false, 0},
      {"FLAC", concat({bytes_of("fLaC"), Data(200, 0), frames}), false, 0},
      {"FLAC behind an ID3 tag", concat({id3_header(100), Data(100, 0), bytes_of("fLaC"), frames}),
       false, 0},
      {"WavPack", concat({bytes_of("wvpk"), Data(200, 0), frames}), false, 0},
      {"Monkey's Audio", concat({bytes_of("MAC "), Data(200, 0), frames}), false, 0},
      {"AMR", concat({bytes_of("#!AMR\n"), frames}), false, 0},
      {"ADIF AAC", concat({bytes_of("ADIF"), Data(200, 0), frames}), false, 0},
      {"AIFF", concat({bytes_of("FORM"), Data(4, 0), bytes_of("AIFFCOMM"), Data(200, 0), frames}),
       false, 0},
      {"AIFF-C", concat({bytes_of("FORM"), Data(4, 0), bytes_of("AIFCFVER"), Data(200, 0), frames}),
       false, 0},
      {"WAV of PCM", wave(wave_format(1), frames), false, 0},
      {"WAV of MPEG Layer III", wave(wave_format(0x55), frames), true, 1},
      {"WAV of MPEG Layer II", wave(wave_format(0x50), frames), true, 1},
      {"WAV, extensible, of PCM", wave(extensible_format(1), frames), false, 0},
      {"WAV, extensible, of MPEG Layer III", wave(extensible_format(0x55), frames), true, 1},
      {"WAV, extensible, its subformat cut off", wave(cut(extensible_format(1), 20), frames), true,
       1},
      {"WAV of PCM, free format", wave(wave_format(1), free_format), false, 0},
      {"WAV without a fmt chunk",
       concat({bytes_of("RIFF"), Data(4, 0), bytes_of("WAVEdata"),
               le(std::uint32_t(frames.size()), 4), frames}),
       true, 1},
      {"CAF of ALAC", concat({caf("alac"), frames}), false, 0},
      {"CAF of MP3", concat({caf(".mp3"), frames}), true, 1},
      {"CAF that opens with another chunk",
       concat({bytes_of("caff"), Data{0, 1, 0, 0}, bytes_of("free"), Data(8, 0), frames}), true, 1},
      {"WebM", concat({ebml("webm"), frames}), false, 0},
      {"Matroska", concat({ebml("matroska"), frames}), true, 1},
      {"M4A of AAC", mp4(track(audio_entry("mp4a", esds(0x40)))), false, 0},
      {"M4A of ALAC", mp4(track(audio_entry("alac", box("alac", Data(28, 0))))), false, 0},
      {"MP4 of MP3", mp4(track(audio_entry("mp4a", esds(0x6B)))), true, 1},
      {"MP4 of MP2", mp4(track(audio_entry("mp4a", esds(0x69)))), true, 1},
      {"QuickTime of MP3", mp4(track(audio_entry(".mp3", {}))), true, 1},
      {"QuickTime of AAC, version 1", mp4(track(audio_entry("mp4a", box("wave", esds(0x40)), 1))),
       false, 0},
      {"QuickTime of MP3, version 1", mp4(track(audio_entry("mp4a", box("wave", esds(0x6B)), 1))),
       true, 1},
      {"a cover and MP3",
       mp4(concat({track(box("jpeg", Data(70, 0))), track(audio_entry("mp4a", esds(0x6B)))})), true,
       1},
      {"a cover and AAC",
       mp4(concat({track(box("jpeg", Data(70, 0))), track(audio_entry("mp4a", esds(0x40)))})),
       false, 0},
      {"mp4a without esds", mp4(track(audio_entry("mp4a", {}))), true, 1},
      {"an esds cut short", mp4(track(audio_entry("mp4a", box("esds", Data{0, 0, 0, 0, 0x03})))),
       true, 1},
      {"MP4 without a movie box", concat({box("ftyp", bytes_of("isom")), box("mdat", frames)}),
       true, 1},
      {"MP4 whose box runs past the data",
       concat(
           {box("ftyp", bytes_of("isom")), number(0x7FFFFFFF, 4, true), bytes_of("moov"), frames}),
       true, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(holds_mpeg_audio(c.data), c.holds) << c.name;
    // `found` is a flag and not a count: 30 frames still give 1.
    EXPECT_EQ(probe_mp3(c.data).found, c.found) << c.name;
  }
}

}  // namespace
}  // namespace vexan::core
