#pragma once

#include <cstdint>
#include <string_view>

#include "core/device/held_player.h"
#include "core/device/progress.h"
#include "core/device/transport.h"
#include "core/protocol/file_record.h"
#include "core/result.h"
#include "core/time.h"

namespace vexan::core {

// A file read from the player.
struct DownloadedFile {
  Bytes raw_record;  // the 2048 bytes of its slot, as the player sent them
  RioFile record;
  Bytes data;  // cut to the record's size; shorter when the player ended early
};

// Finds the file's record by a slot scan, asks for the file with it and receives its blocks
// until the record's size is covered or the player answers "SRIODONE". Any failure, a file
// that is not there included, is followed by the abort packet.
Result<DownloadedFile> download_file(Transport& transport, std::uint8_t mem_unit,
                                     std::uint32_t file_no, const ProgressCallback& progress = {},
                                     Sleeper& sleeper = real_sleeper());

// The same where the unit's fresh walk holds the file: its record is the one the walk read
// and no slot is searched. When the player answers that the file is not there, the walk was
// out of date: it is dropped and the read is tried once by the slot search. A file not on the
// player fails with CoreError::Refusal::NotOnPlayer either way.
Result<DownloadedFile> download_file(const HeldPlayer& player, std::uint8_t mem_unit,
                                     std::uint32_t file_no, const ProgressCallback& progress = {},
                                     Sleeper& sleeper = real_sleeper());

// What a download that is taken only whole is for, as its error names it.
struct WholeFileUse {
  std::string_view what;     // "song", "playlist file"
  std::string_view outcome;  // what did not happen: "not rewritten", "not saved"
};

// A download taken only whole: download_file accepts a player that ends early, and keeping
// such data (writing it back, saving it) would keep a cut file, so a shorter answer than the
// record's size is a Device error ("{what} {file_no} on memUnit {unit} came short: got {} of
// {} bytes; {outcome}").
Result<DownloadedFile> download_whole_file(Transport& transport, std::uint8_t mem_unit,
                                           std::uint32_t file_no, const WholeFileUse& use,
                                           const ProgressCallback& progress = {},
                                           Sleeper& sleeper = real_sleeper());

Result<DownloadedFile> download_whole_file(const HeldPlayer& player, std::uint8_t mem_unit,
                                           std::uint32_t file_no, const WholeFileUse& use,
                                           const ProgressCallback& progress = {},
                                           Sleeper& sleeper = real_sleeper());

// The same for a rewrite, whose shortfall reads "...; not rewritten".
Result<DownloadedFile> download_whole_file(Transport& transport, std::uint8_t mem_unit,
                                           std::uint32_t file_no, std::string_view what,
                                           Sleeper& sleeper = real_sleeper());

}  // namespace vexan::core
