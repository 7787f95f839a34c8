/*
 * Sends a file to the player, as a new one or over an existing one, and decides which 2048-byte
 * record goes with it. The public functions first settle the record bytes, then hand them with the
 * data to send_upload or send_overwrite. Those log the call, refuse bad arguments and run the
 * shared run_write_exchange inside aborting_on_failure. A refusal therefore comes before the
 * exchange and outside the abort handling, while a failure inside it leads to the abort packet.
 */
#include "core/device/upload.h"

#include <fmt/format.h>

#include "core/device/delete.h"
#include "core/device/device_log.h"
#include "core/device/requests.h"
#include "core/device/write_exchange.h"

namespace vexan::core {
namespace {

// patch_file_record works on exactly one record; anything else could not be what the player
// sent and is refused before the exchange starts.
Status check_header_buffer(std::string_view step, const std::optional<ByteView>& header) {
  // No header buffer passes, since the record is then built from scratch.
  if (!header || header->size() == kFileRecordSize) return {};
  return CoreError::device(fmt::format("{}: header buffer holds {} bytes, need {}", step,
                                       header->size(), kFileRecordSize));
}

Bytes patched(ByteView header, const FileRecordPatch& patch) {
  Bytes bytes(header.begin(), header.end());
  patch_file_record(bytes, patch);
  return bytes;
}

// An upload writes every field of the record over the header buffer.
Bytes upload_record(const RioFile& record, const std::optional<ByteView>& header) {
  if (!header) return build_file_record(record);
  return patched(*header, patch_of_file(record));
}

// An overwrite keeps the player's word_4, time, type, word_36 and bit_rate.
Bytes overwrite_record(std::uint32_t file_no, const RioFile& record,
                       const std::optional<ByteView>& header) {
  // Without a header the record's own file_no is what gets built in; the file_no argument counts
  // only in the patch below, so callers set both alike.
  if (!header) return build_file_record(record);
  FileRecordPatch patch = patch_of_file(record);
  patch.file_no = file_no;
  // An emptied field is left out of the patch, so the header's bytes for it survive.
  patch.word_4.reset();
  patch.time.reset();
  patch.type.reset();
  patch.word_36.reset();
  patch.bit_rate.reset();
  return patched(*header, patch);
}

Status send_upload(Transport& transport, std::uint8_t mem_unit, ByteView data,
                   const std::optional<ByteView>& header, ByteView record,
                   const ProgressCallback& progress, Sleeper& sleeper) {
  // Logged ahead of the check, so a refused upload still leaves this line.
  device_logger()->info("upload_file: OP_RIO_WRITE mem_unit={} data_len={} header_buffer={}",
                        mem_unit, data.size(), header.has_value());
  VEXAN_TRY(check_header_buffer("upload_file", header));
  const WriteExchange exchange{
      .kind = "upload", .request = OP_RIO_WRITE, .value = mem_unit, .index = 0, .log_stages = true};
  return aborting_on_failure(transport, [&] {
    return run_write_exchange(transport, exchange, data, record, progress, sleeper);
  });
}

Status send_overwrite(Transport& transport, std::uint8_t mem_unit, std::uint32_t file_no,
                      ByteView data, const std::optional<ByteView>& header, ByteView record,
                      Sleeper& sleeper) {
  const auto logger = device_logger();
  logger->info(
      "overwrite_file: OP_RIO_OVWRT mem_unit={} wIndex(file_no)={} data_len={} header_buffer={}",
      mem_unit, file_no, data.size(), header.has_value());
  // The request names the file by a 16-bit index; sending the low bits of a larger number
  // would rewrite another file.
  if (file_no > 0xFFFF) {
    logger->error("overwrite_file: file number {} does not fit the request's 16-bit index",
                  file_no);
    return CoreError::device(fmt::format(
        "overwrite_file: file number {} does not fit the request's 16-bit index", file_no));
  }
  VEXAN_TRY(check_header_buffer("overwrite_file", header));
  // The cast below loses nothing: 65535 is the largest number that gets this far, 65536 was
  // refused.
  const WriteExchange exchange{.kind = "overwrite",
                               .request = OP_RIO_OVWRT,
                               .value = mem_unit,
                               .index = static_cast<std::uint16_t>(file_no),
                               .log_stages = false};
  // The empty callback means an overwrite reports no progress. VEXAN_TRY returns early on failure,
  // so the success line below is logged only after the finalising request went through.
  VEXAN_TRY(aborting_on_failure(transport, [&] {
    return run_write_exchange(transport, exchange, data, record, {}, sleeper);
  }));
  logger->info("overwrite_file: completed successfully");
  return {};
}

}  // namespace

Status upload_file(Transport& transport, std::uint8_t mem_unit, ByteView data,
                   const RioFile& record, std::optional<ByteView> header_buffer,
                   const ProgressCallback& progress, Sleeper& sleeper) {
  return send_upload(transport, mem_unit, data, header_buffer, upload_record(record, header_buffer),
                     progress, sleeper);
}

Status overwrite_file(Transport& transport, std::uint8_t mem_unit, std::uint32_t file_no,
                      ByteView data, const RioFile& record, std::optional<ByteView> header_buffer,
                      Sleeper& sleeper) {
  return send_overwrite(transport, mem_unit, file_no, data, header_buffer,
                        overwrite_record(file_no, record, header_buffer), sleeper);
}

Status upload_file_with_record(Transport& transport, std::uint8_t mem_unit, ByteView data,
                               ByteView record, Sleeper& sleeper,
                               const ProgressCallback& progress) {
  // The record goes in twice: as header it gets the length check and is logged as
  // header_buffer=true, as record it is sent unchanged.
  return send_upload(transport, mem_unit, data, record, record, progress, sleeper);
}

Status overwrite_file_with_record(Transport& transport, std::uint8_t mem_unit,
                                  std::uint32_t file_no, ByteView data, ByteView record,
                                  Sleeper& sleeper) {
  // As in upload_file_with_record, the record doubles as header for the length check. file_no only
  // goes into the request; the number inside the record is not compared with it.
  return send_overwrite(transport, mem_unit, file_no, data, record, record, sleeper);
}

}  // namespace vexan::core
