// A local MP3 file's head: the ID3v2 reader and the record an upload would store for it.
#include <cstdint>

#include "core/id3/id3_tags.h"
#include "core/id3/upload_record.h"
#include "core/protocol/file_record.h"
#include "fuzz/fuzz_check.h"
#include "testing/fake_time.h"

using namespace vexan;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const std::uint8_t choices = input.byte();
  const std::string name = input.line();
  const core::ByteView file = input.rest();

  const core::Id3Tags tags = core::read_id3_tags(file);
  for (const auto* text : {&tags.title, &tags.artist, &tags.album, &tags.year, &tags.genre,
                           &tags.track, &tags.composer}) {
    fuzz::check_utf8(*text, "tag texts are UTF-8");
  }

  core::UploadTextOptions options;
  options.apply_slug = (choices & 1) != 0;
  options.apply_strip = (choices & 2) != 0;
  options.strip_parentheses = (choices & 4) != 0;
  options.strip_quotes = (choices & 8) != 0;
  options.strip_quality_tags = (choices & 16) != 0;
  if ((choices & 32) != 0) options.custom_stop_words = {"live", "官方"};
  const testing::FixedClock clock;
  const core::PreparedUpload upload = core::prepare_upload_record(file, name, options, clock);
  fuzz::check(upload.id3v2_size <= file.size(), "the tag lies inside the file");
  fuzz::check(upload.file.size == file.size() - upload.id3v2_size,
              "the record's size is the audio after the tag");
  // A title from the tag is always UTF-8; one from the file name's stem is kept as the name
  // has it unless a rule rewrites it.
  if (core::is_valid_utf8(core::text_bytes(name)) || options.apply_slug || options.apply_strip) {
    fuzz::check_utf8(upload.file.title, "the uploaded title is UTF-8");
  }
  fuzz::check(core::device_record_name(name).starts_with(core::DEVICE_PATH_PREFIX),
              "record names start with the device prefix");
  (void)core::build_file_record(upload.file);
  return 0;
}
