#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/id3/upload_text_options.h"
#include "core/protocol/file_record.h"
#include "core/time.h"

namespace vexan::core {

// Every uploaded song's record name begins with these three characters.
inline constexpr std::string_view DEVICE_PATH_PREFIX = "D:\\";

struct PreparedUpload {
  // The record of the new song.
  RioFile file;
  // Leading bytes that form the ID3v2 tag, header included; 0 without a tag. They are not sent.
  std::uint64_t id3v2_size = 0;
};

// The record name: `name` itself when it already begins with "D:\" (case-sensitive), else
// "D:\" followed by it.
std::string device_record_name(std::string_view name);

// The last component of a Windows path (either separator) without the part from its last '.'
// on; the whole component when it has no '.' or only a leading one; empty without a component.
std::string file_stem(std::string_view name);

// Builds the record of a song from the whole file's bytes and its name: title, artist and
// album from the tag (the title from the name's stem when the tag has none), the title options
// applied to the title, the size of the audio after the tag, and the clock's time.
PreparedUpload prepare_upload_record(std::span<const std::uint8_t> data, std::string_view name,
                                     const UploadTextOptions& options,
                                     const Clock& clock = system_clock());

}  // namespace vexan::core
