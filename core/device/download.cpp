#include "core/device/download.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "core/device/control.h"
#include "core/device/delete.h"
#include "core/device/requests.h"
#include "core/device/slots.h"
#include "core/protocol/block_crc.h"
#include "core/protocol/tokens.h"

namespace vexan::core {
namespace {

// The record's size is the player's word, up to 4 GiB: room is reserved only up to this
// much in advance and grows with the data that really arrives.
constexpr std::size_t kMaxInitialReserve = 8u << 20;

CoreError not_on_player(std::uint32_t file_no, std::uint8_t mem_unit, std::string_view how) {
  return CoreError::refusal(
      CoreError::Refusal::NotOnPlayer, CoreError::Kind::Device,
      fmt::format("download_file: file {} not found on memUnit {} ({})", file_no, mem_unit, how));
}

// The read itself, given the file's record as its slot holds it.
Result<DownloadedFile> read_with_record(Transport& transport, std::uint8_t mem_unit,
                                        std::uint32_t file_no, Bytes raw_record,
                                        const ProgressCallback& progress, Sleeper& sleeper) {
  DownloadedFile file;
  file.raw_record = std::move(raw_record);
  VEXAN_TRY_ASSIGN(file.record, parse_rio_file(file.raw_record));

  VEXAN_TRY(send_command(transport, OP_RIO_READ, mem_unit, 0, sleeper));
  // The first answer to the read request is not looked at.
  VEXAN_TRY(transport.bulk_in(kBulkInEndpoint, kTokenPacketSize));
  VEXAN_TRY(transport.bulk_out(kBulkOutEndpoint, file.raw_record));
  VEXAN_TRY_ASSIGN(const Bytes answer, transport.bulk_in(kBulkInEndpoint, kTokenPacketSize));
  if (token_name(answer) == kTokenSrioNofl) return not_on_player(file_no, mem_unit, "SRIONOFL");

  const std::uint32_t size = file.record.size;
  const std::size_t blocks = (static_cast<std::size_t>(size) + kBlockSize - 1) / kBlockSize;
  file.data.reserve(std::min<std::size_t>(size, kMaxInitialReserve));
  const TokenPacket request_block = TokenPacket::data(0);
  std::uint32_t transferred = 0;
  bool done = false;
  for (std::size_t i = 0; i < blocks; ++i) {
    VEXAN_TRY(transport.bulk_out(kBulkOutEndpoint, request_block.bytes()));
    VEXAN_TRY_ASSIGN(const Bytes reply, transport.bulk_in(kBulkInEndpoint, kTokenPacketSize));
    if (token_name(reply) == kTokenSrioDone) {
      done = true;
      break;
    }
    VEXAN_TRY_ASSIGN(const Bytes block, transport.bulk_in(kBulkInEndpoint, kBlockSize));
    // Data is appended as it comes: a block before the last that comes short would shift every
    // later byte, so it fails the download (and aborts it) rather than hand back a damaged file.
    if (i + 1 < blocks && block.size() < kBlockSize) {
      return CoreError::device(fmt::format(
          "download_file: block {}/{} of file {} on memUnit {} came short: got {} of {} bytes",
          i + 1, blocks, file_no, mem_unit, block.size(), kBlockSize));
    }
    file.data.insert(file.data.end(), block.begin(), block.end());
    transferred = saturating_add(transferred, block.size());
    if (progress) progress(transferred, size);
  }
  // Without "SRIODONE" the player waits for one more request, which closes the exchange.
  if (!done) VEXAN_TRY(transport.bulk_out(kBulkOutEndpoint, request_block.bytes()));
  if (file.data.size() > size) file.data.resize(size);
  return file;
}

Result<DownloadedFile> search_and_read(Transport& transport, std::uint8_t mem_unit,
                                       std::uint32_t file_no, const ProgressCallback& progress,
                                       Sleeper& sleeper) {
  VEXAN_TRY_ASSIGN(std::optional<Bytes> found,
                   find_slot_buffer_by_file_no(transport, mem_unit, file_no, sleeper));
  if (!found) return not_on_player(file_no, mem_unit, "slot iteration hit empty slot");
  return read_with_record(transport, mem_unit, file_no, std::move(*found), progress, sleeper);
}

// A shorter answer than the record's size, for a download that is taken only whole.
Result<DownloadedFile> whole(Result<DownloadedFile> file, std::uint8_t mem_unit,
                             std::uint32_t file_no, const WholeFileUse& use) {
  if (file && file->data.size() < file->record.size) {
    return CoreError::device(fmt::format("{} {} on memUnit {} came short: got {} of {} bytes; {}",
                                         use.what, file_no, mem_unit, file->data.size(),
                                         file->record.size, use.outcome));
  }
  return file;
}

}  // namespace

Result<DownloadedFile> download_file(Transport& transport, std::uint8_t mem_unit,
                                     std::uint32_t file_no, const ProgressCallback& progress,
                                     Sleeper& sleeper) {
  return aborting_on_failure(
      transport, [&] { return search_and_read(transport, mem_unit, file_no, progress, sleeper); });
}

Result<DownloadedFile> download_file(const HeldPlayer& player, std::uint8_t mem_unit,
                                     std::uint32_t file_no, const ProgressCallback& progress,
                                     Sleeper& sleeper) {
  Transport& transport = player.transport();
  std::optional<Bytes> known = player.record(mem_unit, file_no);
  if (!known) return download_file(transport, mem_unit, file_no, progress, sleeper);
  auto read = aborting_on_failure(transport, [&] {
    return read_with_record(transport, mem_unit, file_no, std::move(*known), progress, sleeper);
  });
  if (read || read.error().refused() != CoreError::Refusal::NotOnPlayer) return read;
  // The walk named a file the player no longer holds.
  player.forget_walk(mem_unit);
  return download_file(transport, mem_unit, file_no, progress, sleeper);
}

Result<DownloadedFile> download_whole_file(const HeldPlayer& player, std::uint8_t mem_unit,
                                           std::uint32_t file_no, const WholeFileUse& use,
                                           const ProgressCallback& progress, Sleeper& sleeper) {
  return whole(download_file(player, mem_unit, file_no, progress, sleeper), mem_unit, file_no, use);
}

Result<DownloadedFile> download_whole_file(Transport& transport, std::uint8_t mem_unit,
                                           std::uint32_t file_no, const WholeFileUse& use,
                                           const ProgressCallback& progress, Sleeper& sleeper) {
  return whole(download_file(transport, mem_unit, file_no, progress, sleeper), mem_unit, file_no,
               use);
}

Result<DownloadedFile> download_whole_file(Transport& transport, std::uint8_t mem_unit,
                                           std::uint32_t file_no, std::string_view what,
                                           Sleeper& sleeper) {
  return download_whole_file(transport, mem_unit, file_no,
                             WholeFileUse{.what = what, .outcome = "not rewritten"}, {}, sleeper);
}

}  // namespace vexan::core
