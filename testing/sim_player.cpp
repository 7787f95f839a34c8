/*
 * Plays the device end of a USB link in memory, so that host code can run against it without
 * hardware. A control request opens an exchange and queues its first replies; bulk writes then
 * move that exchange on through handle_bulk_out, and bulk reads drain the reply queue in order.
 * The current step lives in exchange_, its working data in transfer_, and the stored files in the
 * slot maps of the two units. Wire calls pass through take_call_fault before they take effect,
 * which is where injected faults, power cuts and unplugging come in, and each is offered to the
 * log with its outcome. One non-recursive mutex guards all of this state: public methods take it,
 * while private helpers expect it to be held already.
 */
#include "testing/sim_player.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "core/protocol/block_crc.h"
#include "core/protocol/byte_order.h"
#include "core/protocol/file_record.h"
#include "core/protocol/mem_record.h"
#include "core/protocol/tokens.h"

namespace vexan::testing {
namespace {

constexpr std::size_t kRecordSize = core::kFileRecordSize;
constexpr std::size_t kReplySize = core::kTokenPacketSize;
// Length of the status that answers a control request; control_reply sets its first byte to 1 for
// accepted and leaves it 0 for refused.
constexpr std::size_t kStatusSize = 12;
constexpr std::size_t kTitleOffset = core::file_record::kTitle;
// Width of each text field in a record, and so the number of title bytes finish_write carries over
// when it keeps an old title.
constexpr std::size_t kTextSize = 64;
// free_slot never answers slot 0, so 0 says that slots 1..3000 are all taken.
constexpr std::uint16_t kNoFreeSlot = 0;

// Records in the sim are always whole; a short buffer reads as zero.
std::uint32_t get_le32(ByteView bytes, std::size_t offset) {
  // The length is checked before the read, so a 3-byte buffer read at offset 0 gives 0 and touches
  // no byte past its end.
  return bytes.size() < offset + 4 ? 0 : core::read_u32_le(bytes, offset);
}

// Callers size the buffer to a whole record first; the length is not checked here.
void put_le32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  core::write_u32_le(bytes, offset, value);
}

// The whole field is zeroed before the copy, so a shorter text leaves no old bytes behind it. A
// text of 64 bytes or more fills the field and has no terminating zero.
void put_text(Bytes& bytes, std::size_t offset, const std::string& text) {
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), kTextSize, 0);
  const std::size_t length = std::min(text.size(), kTextSize);
  std::memcpy(bytes.data() + offset, text.data(), length);
}

// The size test comes first because std::equal walks the token's full length and would otherwise
// run past short data.
bool starts_with(ByteView data, std::string_view token) {
  return data.size() >= token.size() &&
         std::equal(token.begin(), token.end(), data.begin(),
                    [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

// The token sits at the start of a zero-padded packet. It must fit in kReplySize, as the copy is
// not bounded.
Bytes token_reply(std::string_view token) {
  Bytes reply(kReplySize, 0);
  std::memcpy(reply.data(), token.data(), token.size());
  return reply;
}

// The size comes in apart from the data, which lets a seeded record claim more or fewer bytes than
// the file really holds.
Bytes build_record(std::uint32_t file_no, const SimFileInfo& info, std::uint32_t size) {
  namespace at = core::file_record;
  Bytes record(kRecordSize, 0);
  put_le32(record, at::kFileNo, file_no);
  put_le32(record, at::kWord4, info.word_4);
  put_le32(record, at::kSize, size);
  put_le32(record, at::kTime, info.time);
  put_le32(record, at::kModDate, info.mod_date);
  put_le32(record, at::kBits, info.bits);
  put_le32(record, at::kType, info.type);
  put_le32(record, at::kWord36, info.word_36);
  put_le32(record, at::kBitRate, info.bit_rate);
  put_text(record, at::kName, info.name);
  put_text(record, at::kTitle, info.title);
  put_text(record, at::kArtist, info.artist);
  put_text(record, at::kAlbum, info.album);
  return record;
}

}  // namespace

// The units number their files from different starts, so a test that seeds one file in each gets
// 100 and 200 and can tell them apart by number.
SimPlayer::SimPlayer() {
  units_[0].total = 64u << 20;
  units_[0].next_file_no = 100;
  units_[1].total = 128u << 20;
  units_[1].next_file_no = 200;
}

// --- The wire --------------------------------------------------------------------------------

Result<Bytes> SimPlayer::control_in(ControlSetup setup) {
  const std::lock_guard lock(mutex_);
  WireEvent event;
  event.kind = WireEvent::Kind::ControlIn;
  event.setup = setup;
  // The fault is taken before control_reply runs, so a failed request queues nothing, opens no
  // exchange and uses up no injected status.
  if (auto fault = take_call_fault(fmt::format("control_in(req=0x{:02x})", setup.request))) {
    event.failed = true;
    record(std::move(event));
    return std::move(*fault);
  }
  Bytes reply = control_reply(setup);
  // The host sees no more than it asked for, and the log holds the same shortened bytes.
  if (reply.size() > setup.length) reply.resize(setup.length);
  event.data = reply;
  record(std::move(event));
  return reply;
}

Status SimPlayer::control_out(ControlSetup setup, ByteView data) {
  const std::lock_guard lock(mutex_);
  WireEvent event;
  event.kind = WireEvent::Kind::ControlOut;
  event.setup = setup;
  event.data.assign(data.begin(), data.end());
  // Even a request that would stall anyway counts as a wire call and can meet an injected fault,
  // whose error then replaces the stall.
  if (auto fault = take_call_fault(fmt::format("control_out(req=0x{:02x})", setup.request))) {
    event.failed = true;
    record(std::move(event));
    return std::move(*fault);
  }
  // The player knows no control OUT request of its own: it stalls them.
  event.failed = true;
  record(std::move(event));
  return CoreError::usb(fmt::format("control_out(req=0x{:02x}): endpoint stalled", setup.request));
}

Status SimPlayer::bulk_out(ByteView data) {
  const std::lock_guard lock(mutex_);
  WireEvent event;
  event.kind = WireEvent::Kind::BulkOut;
  event.data.assign(data.begin(), data.end());
  if (auto fault = take_call_fault("bulk_out")) {
    event.failed = true;
    record(std::move(event));
    return std::move(*fault);
  }
  // A refused packet leaves the exchange and the reply queue as they were, so the host can still
  // send the right packet or abort.
  const bool accepted = handle_bulk_out(data);
  event.failed = !accepted;
  record(std::move(event));
  if (!accepted) return CoreError::usb("bulk_out: endpoint stalled");
  return {};
}

// Shared start of both bulk reads. On a fault the event has been moved into the log, so the caller
// must return the error at once and not record the event again.
std::optional<CoreError> SimPlayer::begin_bulk_in(WireEvent& event, std::size_t length) {
  event.kind = WireEvent::Kind::BulkIn;
  event.requested = length;
  auto fault = take_call_fault("bulk_in");
  if (fault) {
    event.failed = true;
    record(std::move(event));
  }
  return fault;
}

Result<Bytes> SimPlayer::bulk_in(std::size_t length) {
  const std::lock_guard lock(mutex_);
  WireEvent event;
  if (auto fault = begin_bulk_in(event, length)) return std::move(*fault);
  // Counts the reads that replace_reply and truncate_reply refer to. A read that met a call fault
  // does not get here, and bulk_in_briefly leaves the counter alone.
  ++bulk_ins_;
  std::optional<Bytes> reply;
  // The queued reply is taken before the faults are looked at, so a replaced reply is used up too
  // and later reads stay in step.
  if (!replies_.empty()) {
    reply = std::move(replies_.front());
    replies_.pop_front();
  }
  // Faults for the same read apply in the order they were injected: a replacement followed by a
  // truncation gives the shortened replacement. A replacement also serves a read that found the
  // queue empty.
  for (const ReplyFault& fault : reply_faults_) {
    if (fault.nth != bulk_ins_) continue;
    if (fault.replace) reply = *fault.replace;
    if (fault.truncate && reply && reply->size() > *fault.truncate) reply->resize(*fault.truncate);
  }
  if (!reply) {
    // A real read would wait for ever; failing at once keeps a broken test from hanging.
    event.failed = true;
    record(std::move(event));
    return CoreError::usb("bulk_in: no reply queued by the simulated player");
  }
  // What exceeds the requested length is dropped, not kept for the next read.
  if (reply->size() > length) reply->resize(length);
  event.data = *reply;
  record(std::move(event));
  return std::move(*reply);
}

// The outer Result tells a failed call from a working one, the inner optional an empty queue from
// a reply. An empty queue is therefore logged as timed out, not as failed.
Result<std::optional<Bytes>> SimPlayer::bulk_in_briefly(std::size_t length) {
  const std::lock_guard lock(mutex_);
  WireEvent event;
  if (auto fault = begin_bulk_in(event, length)) return std::move(*fault);
  if (replies_.empty()) {
    event.timed_out = true;
    record(std::move(event));
    return std::optional<Bytes>{};
  }
  Bytes reply = std::move(replies_.front());
  replies_.pop_front();
  if (reply.size() > length) reply.resize(length);
  event.data = reply;
  record(std::move(event));
  return std::optional<Bytes>(std::move(reply));
}

// Success changes nothing but the call count and the log: an open exchange and its queued replies
// survive a reset.
Status SimPlayer::reset() {
  const std::lock_guard lock(mutex_);
  WireEvent event;
  event.kind = WireEvent::Kind::Reset;
  if (auto fault = take_call_fault("reset (set_alt_setting)")) {
    event.failed = true;
    record(std::move(event));
    return std::move(*fault);
  }
  record(std::move(event));
  return {};
}

// Counts the call first, so the numbers held by faults and power cuts refer to the call now
// arriving. Calls that go on to fail count as well, including those made while the player is
// unplugged.
std::optional<CoreError> SimPlayer::take_call_fault(const std::string& step) {
  ++calls_;
  // The count rises by one per call under the lock, so the equality test cannot skip the chosen
  // call. Clearing the mark keeps the cut from being tied to the player after plug_in.
  if (power_cut_at_ && calls_ == *power_cut_at_) {
    power_cut_at_.reset();
    power_loss_locked();
    unplugged_ = true;
  }
  // A missing device outranks injected errors. plug_in clears unplugged_, but nothing clears
  // disconnected_, so disconnect is final for this object.
  if (disconnected_ || unplugged_)
    return CoreError::usb_device_gone(step + ": device disconnected");
  // Both ends are inclusive and the first matching entry wins. Entries stay in the list once
  // passed; the rising count simply no longer falls in their range.
  for (const CallFault& fault : call_faults_) {
    if (calls_ >= fault.first && calls_ <= fault.last) return fault.error;
  }
  return std::nullopt;
}

// Returns the status of a request and, when it is accepted, queues what the host will read over
// bulk. An injected status returns before the switch, so that request has no other effect.
Bytes SimPlayer::control_reply(ControlSetup setup) {
  if (auto it = status_faults_.find(setup.request);
      it != status_faults_.end() && !it->second.empty()) {
    // An entry without a value stands for a request to be answered as usual; it is used up here
    // and the normal handling follows.
    std::optional<Bytes> reply = std::move(it->second.front());
    it->second.pop_front();
    if (reply) return *std::move(reply);
  }
  Bytes accepted(kStatusSize, 0);
  accepted[0] = 0x01;
  const Bytes refused(kStatusSize, 0);
  // The range test must stand first, since it guards the index into units_.
  const bool unit_ok = setup.value <= 1 && units_[setup.value].present;

  switch (setup.request) {
    case 0x60:
      // Completes a write whose record has arrived. In other states the request is accepted and
      // the exchange stays where it is.
      if (exchange_ == Exchange::WriteExpectFinalize) exchange_ = Exchange::Idle;
      return accepted;
    case 0x61:
    case 0x65:
      return accepted;
    case 0x63:
      queue(Bytes(kReplySize, 0));
      queue(Bytes(kReplySize, 0));
      return accepted;
    case 0x7B:
      // The time is split over two 16-bit fields, high half first: value 0x1234 and index 0x5678
      // give 0x12345678.
      host_time_ = static_cast<std::uint32_t>(setup.value) << 16 | setup.index;
      return accepted;
    case 0x68:
      // Only a unit number above 1 is refused. An absent card is accepted and answers an all-zero
      // record, unlike the write, read and delete requests, which refuse it.
      if (setup.value > 1) return refused;
      queue(memory_record_locked(setup.value));
      return accepted;
    case 0x69: {
      if (setup.value > 1) return refused;
      // Stays all zero when the card is absent or the slot is empty, so the host gets a full-sized
      // record in those cases too.
      Bytes record(kRecordSize, 0);
      const Unit& unit = units_[setup.value];
      if (unit.present) {
        if (auto it = unit.slots.find(setup.index); it != unit.slots.end()) {
          record = it->second.record;
        }
      }
      queue(std::move(record));
      return accepted;
    }
    case 0x6C:
    case 0x88:
      if (!unit_ok) return refused;
      // A full unit (slots 1..3000 all taken) has no slot for a new file: like the player, it
      // refuses the write request rather than reuse a taken slot.
      if (setup.request == 0x6C && free_slot(units_[setup.value]) == kNoFreeSlot) return refused;
      // Must precede the two assignments below, because it resets the whole transfer;
      // overwrite_target then relies on the unit and index set here.
      start_transfer(setup.value);
      transfer_.overwrite = setup.request == 0x88;
      transfer_.overwrite_index = setup.index;
      // An unknown overwrite target is not a refused request: the status says accepted and the
      // token read over bulk reports the missing file.
      if (transfer_.overwrite && overwrite_target() == nullptr) {
        exchange_ = Exchange::Idle;
        queue(token_reply(core::kTokenSrioNofl));
        return accepted;
      }
      exchange_ = Exchange::WriteExpectPacket;
      // The host has two packets to read before it sends anything: ready, then the call for data.
      queue(token_reply(core::kTokenSrioRdy));
      queue(token_reply(core::kTokenSrioData));
      return accepted;
    case 0x70:
      if (!unit_ok) return refused;
      start_transfer(setup.value);
      exchange_ = Exchange::ReadExpectRecord;
      queue(token_reply(core::kTokenSrioRdy));
      return accepted;
    case 0x78:
      if (!unit_ok) return refused;
      start_transfer(setup.value);
      exchange_ = Exchange::DeleteExpectRecord;
      queue(token_reply(core::kTokenSrioDels));
      return accepted;
    default:
      return refused;
  }
}

bool SimPlayer::handle_bulk_out(ByteView data) {
  // Checked before the current step, so an abort is taken in any state, even idle, where it still
  // counts and clears the queue.
  if (data.size() == kReplySize && starts_with(data, core::kTokenCrioAbrt)) {
    abort_exchange();
    return true;
  }
  switch (exchange_) {
    case Exchange::WriteExpectPacket:
      if (data.size() != kReplySize) return false;
      if (starts_with(data, core::kTokenCrioData)) {
        // The checksum follows the 8-byte token with its high byte first, unlike the little-endian
        // record fields: bytes 12 34 56 78 in hex give 0x12345678.
        transfer_.announced_crc = static_cast<std::uint32_t>(data[8]) << 24 |
                                  static_cast<std::uint32_t>(data[9]) << 16 |
                                  static_cast<std::uint32_t>(data[10]) << 8 | data[11];
        exchange_ = Exchange::WriteExpectBlock;
        return true;
      }
      if (starts_with(data, core::kTokenCrioInfo)) {
        exchange_ = Exchange::WriteExpectRecord;
        return true;
      }
      return false;
    case Exchange::WriteExpectBlock:
      // Blocks arrive at full length, the last one included; finish_write cuts the padding off.
      if (data.size() != core::kBlockSize) return false;
      // Going back to the packet step before the checksum test lets the host announce and send a
      // bad block again. The bad block is not appended, so the retry lands in its place.
      exchange_ = Exchange::WriteExpectPacket;
      if (core::block_crc(data) != transfer_.announced_crc) {
        ++checksum_errors_;
        queue(Bytes(kReplySize, 0));
        return true;
      }
      transfer_.data.insert(transfer_.data.end(), data.begin(), data.end());
      queue(token_reply(core::kTokenSrioData));
      return true;
    case Exchange::WriteExpectRecord:
      if (data.size() != kRecordSize) return false;
      // The file is stored here, when its record arrives; the finalize request that follows just
      // ends the exchange.
      finish_write(data);
      exchange_ = Exchange::WriteExpectFinalize;
      queue(token_reply(core::kTokenSrioData));
      return true;
    case Exchange::ReadExpectRecord: {
      if (data.size() != kRecordSize) return false;
      // Only the number in the record's first four bytes picks the file; the rest of what the host
      // sent is ignored.
      transfer_.file_no = get_le32(data, 0);
      if (find_file(transfer_.unit, transfer_.file_no) == nullptr) {
        exchange_ = Exchange::Idle;
        queue(token_reply(core::kTokenSrioNofl));
        return true;
      }
      exchange_ = Exchange::ReadBlocks;
      // Says that the file exists. Its first block is sent when the host answers with a data
      // packet.
      queue(token_reply(core::kTokenSrioData));
      return true;
    }
    case Exchange::ReadBlocks:
      if (data.size() != kReplySize || !starts_with(data, core::kTokenCrioData)) return false;
      serve_block();
      return true;
    case Exchange::DeleteExpectRecord:
      if (data.size() != kRecordSize) return false;
      // The exchange ends whether or not the file is found, so another delete needs a new request.
      exchange_ = Exchange::Idle;
      if (!erase_file(transfer_.unit, get_le32(data, 0))) {
        queue(token_reply(core::kTokenSrioNofl));
        return true;
      }
      queue(token_reply(core::kTokenSrioDeld));
      return true;
    case Exchange::WriteExpectFinalize:
    case Exchange::Idle:
      return false;
  }
  return false;
}

// Turns the collected blocks and the host's record into a stored file, either in place of the
// overwrite target or in the lowest free slot. It works on a copy of the record because number,
// date and title may be changed first.
void SimPlayer::finish_write(ByteView received) {
  Bytes record(received.begin(), received.end());
  const std::uint32_t size = get_le32(record, core::file_record::kSize);
  Bytes data = std::move(transfer_.data);
  // Removes the padding of the last block: one block sent for a record size of 10 leaves 10 bytes.
  // Data shorter than the size is kept as it is.
  if (data.size() > size) data.resize(size);
  if (mod_date_override_) put_le32(record, core::file_record::kModDate, *mod_date_override_);
  Unit& unit = units_[transfer_.unit];

  if (transfer_.overwrite) {
    SimFile* target = overwrite_target();
    // The target is looked up again because remove_file may have taken it away since the request.
    if (target == nullptr) return;
    // The player keeps the file under its own number, whatever the record says.
    put_le32(record, 0, target->file_no);
    if (ignore_overwrite_title_) {
      // Must run before the target's record is replaced below, since the old title is read from
      // it.
      std::copy_n(target->record.begin() + kTitleOffset, kTextSize, record.begin() + kTitleOffset);
    }
    target->record = std::move(record);
    target->data = std::move(data);
    return;
  }
  const std::uint16_t slot = free_slot(unit);
  if (slot == kNoFreeSlot) return;  // refused at the write request; never reuses a taken slot
  // Drawn after the slot test, so a write that finds no slot uses up no number.
  const std::uint32_t file_no = new_file_no(unit);
  put_le32(record, 0, file_no);
  unit.slots[slot] = SimFile{
      .slot = slot, .file_no = file_no, .record = std::move(record), .data = std::move(data)};
}

// Answers one data packet of a download. The file is looked up anew for each block, so one removed
// midway closes the exchange without an answer.
void SimPlayer::serve_block() {
  const SimFile* file = find_file(transfer_.unit, transfer_.file_no);
  const std::uint32_t size = file == nullptr ? 0 : get_le32(file->record, core::file_record::kSize);
  // Rounds up: size 0 needs no block, 1 byte needs one, and one byte more than a full block needs
  // two.
  const std::size_t blocks =
      (static_cast<std::size_t>(size) + core::kBlockSize - 1) / core::kBlockSize;
  if (file == nullptr || transfer_.blocks_served >= blocks) {
    // The packet after the last block closes the exchange; it gets no answer.
    exchange_ = Exchange::Idle;
    return;
  }
  const std::size_t offset = transfer_.blocks_served * core::kBlockSize;
  // For a record claiming three blocks with data for one, the second data packet gets the done
  // token. With the switch off, two zero blocks follow and the fourth packet closes the exchange
  // silently.
  if (offset >= file->data.size() && done_when_data_ends_) {
    exchange_ = Exchange::Idle;
    queue(token_reply(core::kTokenSrioDone));
    return;
  }
  // Starts out as zeros, which pad a partial last block and stand in for data that has run out.
  Bytes block(core::kBlockSize, 0);
  if (offset < file->data.size()) {
    const std::size_t length = std::min(core::kBlockSize, file->data.size() - offset);
    std::copy_n(file->data.begin() + static_cast<std::ptrdiff_t>(offset), length, block.begin());
  }
  ++transfer_.blocks_served;
  queue(token_reply(core::kTokenSrioData));
  queue(std::move(block));
}

// Blocks collected so far are lost with the transfer, but a file whose record has already arrived
// is stored and stays.
void SimPlayer::abort_exchange() {
  ++aborts_;
  exchange_ = Exchange::Idle;
  transfer_ = Transfer{};
  // Leaving the exchange drops whatever the player still meant to say in it.
  replies_.clear();
}

void SimPlayer::record(WireEvent event) {
  if (logging_) log_.push_back(std::move(event));
}

// The narrowing is sound because callers have checked that the unit is 0 or 1. Queued replies are
// left alone.
void SimPlayer::start_transfer(std::uint16_t unit) {
  transfer_ = Transfer{};
  transfer_.unit = static_cast<std::uint8_t>(unit);
}

void SimPlayer::queue(Bytes reply) {
  replies_.push_back(std::move(reply));
}

// Needs the lock held and an index of 0 or 1. An absent unit gives a record of zeros.
Bytes SimPlayer::memory_record_locked(std::uint8_t index) const {
  Bytes record(core::kMemRecordSize, 0);
  const Unit& unit = units_[index];
  if (!unit.present) return record;
  const std::uint32_t in_use = used(unit);
  put_le32(record, 16, unit.total);
  put_le32(record, 20, in_use);
  // Stored files may claim more than the capacity, for example after set_memory_size lowers it.
  // With 100 total and 130 used this gives 0, where plain unsigned subtraction would wrap to
  // 4294967266.
  put_le32(record, 24, unit.total > in_use ? unit.total - in_use : 0);
  const std::string name = index == 0 ? "Internal Memory" : "External Memory";
  std::memcpy(record.data() + 64, name.data(), name.size());
  std::memcpy(record.data() + 192, name.data(), name.size());
  return record;
}

// Adds the sizes the records claim, not the data lengths. The 64-bit sum lets a huge total be
// capped at the 32-bit maximum instead of wrapping to a small number.
std::uint32_t SimPlayer::used(const Unit& unit) const {
  std::uint64_t sum = 0;
  for (const auto& [slot, file] : unit.slots)
    sum += get_le32(file.record, core::file_record::kSize);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(sum, 0xFFFFFFFFu));
}

// If two slots hold the same number, the lower slot wins. The pointer leads into the slot map, so
// it is good only while the lock is held and the file is not erased.
SimFile* SimPlayer::find_file(std::uint8_t index, std::uint32_t file_no) {
  if (index > 1) return nullptr;
  for (auto& [slot, file] : units_[index].slots) {
    if (file.file_no == file_no) return &file;
  }
  return nullptr;
}

bool SimPlayer::erase_file(std::uint8_t index, std::uint32_t file_no) {
  if (index > 1) return false;
  auto& slots = units_[index].slots;
  const auto it = std::find_if(slots.begin(), slots.end(),
                               [&](const auto& slot) { return slot.second.file_no == file_no; });
  if (it == slots.end()) return false;
  slots.erase(it);
  return true;
}

SimFile* SimPlayer::overwrite_target() {
  // The request carries only the low 16 bits of the number.
  for (auto& [slot, file] : units_[transfer_.unit].slots) {
    // File 65637 is 0x10065, so an index of 0x65 finds it, as it would file 101; of two such files
    // the one in the lower slot is taken.
    if ((file.file_no & 0xFFFF) == transfer_.overwrite_index) return &file;
  }
  return nullptr;
}

// The lowest free slot from 1 on, or kNoFreeSlot.
std::uint16_t SimPlayer::free_slot(const Unit& unit) const {
  for (std::uint16_t slot = 1; slot < kSlotCount; ++slot) {
    if (!unit.slots.contains(slot)) return slot;
  }
  return kNoFreeSlot;
}

// --- Contents --------------------------------------------------------------------------------

std::uint32_t SimPlayer::add_file(std::uint8_t index, const SimFileInfo& info, Bytes data) {
  const std::lock_guard lock(mutex_);
  // Folds any index onto the two units, so 2 means unit 0. The lookups by number reject an index
  // above 1 instead.
  Unit& unit = units_[index & 1];
  const std::uint32_t file_no = info.file_no.value_or(unit.next_file_no);
  // Keeps later numbers clear of a chosen one: with 100 next, seeding 150 moves it to 151, while
  // seeding 50 leaves it at 100.
  if (file_no >= unit.next_file_no) unit.next_file_no = file_no + 1;
  // Seeding a full unit again lands in the last slot.
  const std::uint16_t free = free_slot(unit);
  const std::uint16_t slot = info.slot.value_or(free == kNoFreeSlot ? kSlotCount - 1 : free);
  const std::uint32_t size = info.record_size.value_or(static_cast<std::uint32_t>(data.size()));
  // Replaces whatever the slot held, which matters when a test names the slot itself.
  unit.slots[slot] = SimFile{.slot = slot,
                             .file_no = file_no,
                             .record = build_record(file_no, info, size),
                             .data = std::move(data)};
  return file_no;
}

std::uint32_t SimPlayer::add_playlist(std::uint8_t unit, std::string name, Bytes document) {
  SimFileInfo info;
  info.name = std::move(name);
  info.type = kPlaylistType;
  // add_file takes the lock, so it must not be held here.
  return add_file(unit, info, std::move(document));
}

void SimPlayer::put_raw_slot(std::uint8_t index, std::uint16_t slot, Bytes record, Bytes data) {
  const std::lock_guard lock(mutex_);
  record.resize(kRecordSize, 0);
  const std::uint32_t file_no = get_le32(record, 0);
  Unit& unit = units_[index & 1];
  // A record numbered 0 means an empty slot, so it clears the slot rather than storing a file.
  if (file_no == 0) {
    unit.slots.erase(slot);
    return;
  }
  unit.slots[slot] = SimFile{
      .slot = slot, .file_no = file_no, .record = std::move(record), .data = std::move(data)};
}

std::optional<SimFile> SimPlayer::file(std::uint8_t index, std::uint32_t file_no) const {
  const std::lock_guard lock(mutex_);
  if (index > 1) return std::nullopt;
  for (const auto& [slot, file] : units_[index].slots) {
    // Hands out a copy, which stays valid after the lock is released and the stored file changes.
    if (file.file_no == file_no) return file;
  }
  return std::nullopt;
}

bool SimPlayer::remove_file(std::uint8_t index, std::uint32_t file_no) {
  const std::lock_guard lock(mutex_);
  return erase_file(index, file_no);
}

std::vector<SimFile> SimPlayer::files(std::uint8_t index) const {
  const std::lock_guard lock(mutex_);
  std::vector<SimFile> result;
  if (index > 1) return result;
  for (const auto& [slot, file] : units_[index].slots) result.push_back(file);
  return result;
}

Bytes SimPlayer::memory_record(std::uint8_t index) const {
  const std::lock_guard lock(mutex_);
  return memory_record_locked(index & 1);
}

void SimPlayer::set_memory_size(std::uint8_t index, std::uint32_t total) {
  const std::lock_guard lock(mutex_);
  units_[index & 1].total = total;
}

void SimPlayer::remove_sd_card() {
  const std::lock_guard lock(mutex_);
  // The files stay in their slots and show up again after insert_sd_card. Presence is tested when
  // a request arrives, so an exchange already open on the card goes on.
  units_[1].present = false;
}

void SimPlayer::insert_sd_card(std::uint32_t total) {
  const std::lock_guard lock(mutex_);
  units_[1].present = true;
  units_[1].total = total;
}

// Despite the const it advances the counter of the unit passed in, so each call in that mode uses
// up a number. The other mode leaves the counter alone and can hand out a deleted file's number
// again.
std::uint32_t SimPlayer::new_file_no(Unit& unit) const {
  if (!lowest_free_file_no_) return unit.next_file_no++;
  std::set<std::uint32_t> taken;
  for (const auto& [slot, file] : unit.slots) taken.insert(file.file_no);
  // Starts at 1, since 0 marks an empty slot. With 1, 2 and 4 taken the result is 3.
  std::uint32_t file_no = 1;
  while (taken.contains(file_no)) ++file_no;
  return file_no;
}

void SimPlayer::set_lowest_free_file_no(bool lowest) {
  const std::lock_guard lock(mutex_);
  // Affects files written over the wire; add_file goes on using the unit's counter.
  lowest_free_file_no_ = lowest;
}

void SimPlayer::set_next_file_no(std::uint8_t index, std::uint32_t file_no) {
  const std::lock_guard lock(mutex_);
  units_[index & 1].next_file_no = file_no;
}

std::optional<std::uint32_t> SimPlayer::host_time() const {
  const std::lock_guard lock(mutex_);
  return host_time_;
}

// --- The wire log ----------------------------------------------------------------------------

std::vector<WireEvent> SimPlayer::wire_log() const {
  const std::lock_guard lock(mutex_);
  return log_;
}

void SimPlayer::set_wire_logging(bool enabled) {
  const std::lock_guard lock(mutex_);
  logging_ = enabled;
}

void SimPlayer::clear_wire_log() {
  const std::lock_guard lock(mutex_);
  // The call and read counters run on, so faults already set keep their place.
  log_.clear();
}

std::size_t SimPlayer::pending_replies() const {
  const std::lock_guard lock(mutex_);
  return replies_.size();
}

std::size_t SimPlayer::checksum_errors() const {
  const std::lock_guard lock(mutex_);
  return checksum_errors_;
}

std::size_t SimPlayer::aborts() const {
  const std::lock_guard lock(mutex_);
  return aborts_;
}

// --- Faults ----------------------------------------------------------------------------------

void SimPlayer::inject_status(std::uint8_t request, Bytes reply, int times, int after) {
  const std::lock_guard lock(mutex_);
  // With after = 1 and times = 2 the queue holds none, reply, reply: the first request is answered
  // as usual, the next two get the reply, the fourth is usual again. A second injection for the
  // same code lines up behind.
  for (int i = 0; i < after; ++i) status_faults_[request].push_back(std::nullopt);
  for (int i = 0; i < times; ++i) status_faults_[request].push_back(reply);
}

void SimPlayer::fail_call(std::size_t n, CoreError error, int times) {
  const std::lock_guard lock(mutex_);
  // After 5 calls, n = 2 and times = 3 cover calls 7 to 9.
  const std::size_t first = calls_ + n;
  call_faults_.push_back(CallFault{.first = first,
                                   .last = first + static_cast<std::size_t>(times) - 1,
                                   .error = std::move(error)});
}

void SimPlayer::replace_reply(std::size_t n, Bytes reply) {
  const std::lock_guard lock(mutex_);
  ReplyFault fault;
  // After 3 counted reads, n = 1 means the fourth.
  fault.nth = bulk_ins_ + n;
  fault.replace = std::move(reply);
  reply_faults_.push_back(std::move(fault));
}

void SimPlayer::truncate_reply(std::size_t n, std::size_t length) {
  const std::lock_guard lock(mutex_);
  ReplyFault fault;
  fault.nth = bulk_ins_ + n;
  fault.truncate = length;
  reply_faults_.push_back(std::move(fault));
}

void SimPlayer::disconnect() {
  const std::lock_guard lock(mutex_);
  disconnected_ = true;
}

void SimPlayer::cut_power_at_call(std::size_t n) {
  const std::lock_guard lock(mutex_);
  // There is one mark, so a new cut replaces one still pending.
  power_cut_at_ = calls_ + n;
}

void SimPlayer::power_loss() {
  const std::lock_guard lock(mutex_);
  power_loss_locked();
}

// Drops the exchange and unread replies. Stored files, the host time, the log and pending faults
// remain.
void SimPlayer::power_loss_locked() {
  exchange_ = Exchange::Idle;
  transfer_ = Transfer{};
  replies_.clear();
}

void SimPlayer::unplug() {
  // Comes before the lock because power_loss takes the same mutex, which cannot be locked twice by
  // one thread.
  power_loss();
  const std::lock_guard lock(mutex_);
  unplugged_ = true;
}

void SimPlayer::plug_in() {
  const std::lock_guard lock(mutex_);
  // Plugging in a player that is already plugged in must not raise the count, or open links would
  // seem to belong to an older device.
  if (!unplugged_) return;
  unplugged_ = false;
  ++plug_count_;
}

bool SimPlayer::plugged_in() const {
  const std::lock_guard lock(mutex_);
  return !unplugged_;
}

std::uint64_t SimPlayer::plug_count() const {
  const std::lock_guard lock(mutex_);
  return plug_count_;
}

void SimPlayer::set_ignore_overwrite_title(bool ignore) {
  const std::lock_guard lock(mutex_);
  // Read when the record of an overwrite arrives, so it has to be set before then.
  ignore_overwrite_title_ = ignore;
}

void SimPlayer::set_mod_date_override(std::optional<std::uint32_t> mod_date) {
  const std::lock_guard lock(mutex_);
  // Applies to records stored over the wire from now on; an empty value lets the host's date
  // through again.
  mod_date_override_ = mod_date;
}

void SimPlayer::set_done_when_data_ends(bool done) {
  const std::lock_guard lock(mutex_);
  done_when_data_ends_ = done;
}

}  // namespace vexan::testing
