#include "bench/plain_upload.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <span>
#include <string_view>

namespace vexan::bench {
namespace {

#define TRY VEXAN_BENCH_TRY

constexpr std::size_t kTextSlotSize = 64;
constexpr std::uint32_t kBitsHostWritten = 0x110;

struct Tags {
  std::string title, artist, album;
};

void append_utf8(std::string& text, std::uint32_t code) {
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | code >> 6);
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xE0 | code >> 12);
    text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | code >> 18);
    text += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A text frame's body: encodings 0 and 3 up to the first zero byte, taken as they are (vexan
// also repairs invalid UTF-8 and reads Latin-1 or GBK under encoding 0: titles only, never the
// pace); 1 and 2 as UTF-16 up to the first zero unit, unpaired surrogates as U+FFFD. Under 1 a
// byte-order mark decides the order and is dropped, as vexan does.
std::string frame_text(std::span<const std::uint8_t> body) {
  if (body.empty() || body[0] > 3) return {};
  auto text = body.subspan(1);
  std::string out;
  if (body[0] == 0 || body[0] == 3) {
    const auto end = std::find(text.begin(), text.end(), std::uint8_t{0});
    return std::string(text.begin(), end);
  }
  bool little = body[0] == 1;
  if (little && text.size() >= 2 && (text[0] == 0xFE || text[0] == 0xFF) &&
      text[1] == (text[0] ^ 0x01)) {
    little = text[0] == 0xFF;
    text = text.subspan(2);
  }
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const std::uint32_t unit = little ? text[i] | text[i + 1] << 8 : text[i] << 8 | text[i + 1];
    if (unit == 0) break;
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < text.size()) {
      const std::uint32_t low =
          little ? text[i + 2] | text[i + 3] << 8 : text[i + 2] << 8 | text[i + 3];
      if (low >= 0xDC00 && low < 0xE000) {
        append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    append_utf8(out, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
  }
  return out;
}

// The length of the leading ID3v2 tag (0 for none) and its title, artist and album, by vexan's
// rules for finding the tag and walking its frames.
std::size_t read_tag(std::span<const std::uint8_t> data, Tags& tags) {
  if (data.size() < 10 || !std::equal(data.begin(), data.begin() + 3, "ID3")) return 0;
  const std::uint64_t size = std::uint64_t{data[6] & 0x7Fu} << 21 | (data[7] & 0x7Fu) << 14 |
                             (data[8] & 0x7Fu) << 7 | (data[9] & 0x7Fu);
  if (size > 0x1000000 || 10 + size > data.size()) return 0;
  std::uint64_t p = 0;
  while (p + 10 <= size) {
    const auto header = data.subspan(10 + p, 10);
    if (std::all_of(header.begin(), header.begin() + 4, [](std::uint8_t b) { return b == 0; })) {
      break;
    }
    const std::uint64_t body_size =
        std::uint64_t{header[4]} << 24 | header[5] << 16 | header[6] << 8 | header[7];
    const std::uint64_t next = p + 10 + body_size;
    if (next > size) break;
    const std::string id(header.begin(), header.begin() + 4);
    const auto body = data.subspan(10 + p + 10, body_size);
    if (id == "TIT2") tags.title = frame_text(body);
    if (id == "TPE1") tags.artist = frame_text(body);
    if (id == "TALB") tags.album = frame_text(body);
    p = next;
  }
  return static_cast<std::size_t>(10 + size);
}

// A text cut to the 64 bytes of its slot at a character boundary.
void write_text(Bytes& record, std::size_t offset, const std::string& text) {
  std::size_t length = std::min(text.size(), kTextSlotSize);
  if (length < text.size()) {
    while (length > 0 && (static_cast<std::uint8_t>(text[length]) & 0xC0) == 0x80) --length;
  }
  std::copy_n(text.begin(), length, record.begin() + static_cast<std::ptrdiff_t>(offset));
}

struct Upload {
  Bytes record;  // the 2048-byte file record sent after the data
  std::uint32_t size = 0;
  std::uint32_t mod_date = 0;
};

// The record vexan's "upload_song" builds with no title option set: "D:\" and the file name,
// the tag's title (else the name's stem), artist and album, the audio size and the time now.
Upload upload_record(const std::filesystem::path& path, std::size_t audio_size, const Tags& tags) {
  Upload upload;
  upload.size = static_cast<std::uint32_t>(audio_size);
  upload.mod_date = static_cast<std::uint32_t>(std::max<std::time_t>(std::time(nullptr), 0));
  const std::string name = path.filename().string();
  const std::string stem = path.stem().string();
  upload.record.assign(kFileRecordSize, 0);
  write_u32_le(upload.record, 8, upload.size);
  write_u32_le(upload.record, 16, upload.mod_date);
  write_u32_le(upload.record, 20, kBitsHostWritten);
  write_u32_le(upload.record, 24, kTypeSong);
  write_text(upload.record, 192, "D:\\" + name);
  write_text(upload.record, 256, tags.title.empty() ? stem : tags.title);
  write_text(upload.record, 320, tags.artist);
  write_text(upload.record, 384, tags.album);
  return upload;
}

// The room check: a free file slot on unit 0, the last slot read first and the others only when
// it is taken, as vexan looks for one.
Status check_room(Player& player) {
  Result<Bytes> last = read_slot(player, 0, kLastSlot);
  TRY(last);
  if (read_u32_le(last.value(), 0) == 0) return Done{};
  for (std::uint16_t slot = 1; slot < kLastSlot; ++slot) {
    Result<Bytes> record = read_slot(player, 0, slot);
    TRY(record);
    if (read_u32_le(record.value(), 0) == 0) return Done{};
  }
  return Error{"unit 0 has no free file slot"};
}

// The free-space check: the memory record of unit 0 must show the unit and room for the audio
// and one file record.
Status check_space(Player& player, std::size_t audio_size) {
  Result<Bytes> mem = read_mem_record(player, 0);
  TRY(mem);
  if (read_u32_le(mem.value(), 16) == 0) return Error{"unit 0 is not present"};
  if (audio_size + kFileRecordSize > read_u32_le(mem.value(), 24)) {
    return Error{"not enough free space on unit 0"};
  }
  return Done{};
}

// The write request, the blocks each announced with its checksum and acknowledged (and told to
// `sent`), the record and the closing request.
Status write_file(Player& player, std::span<const std::uint8_t> audio, const Bytes& record,
                  const BlockSent& sent) {
  TRY(player.command(kWrite, 0, 0));
  TRY(expect_token(player, "SRIORDY", "upload init"));
  TRY(expect_token(player, "SRIODATA", "upload ready"));
  std::array<std::uint8_t, kBlockSize> padded{};
  for (std::size_t offset = 0; offset < audio.size(); offset += kBlockSize) {
    std::span<const std::uint8_t> block =
        audio.subspan(offset, std::min(kBlockSize, audio.size() - offset));
    if (block.size() < kBlockSize) {
      std::copy(block.begin(), block.end(), padded.begin());
      block = padded;
    }
    TRY(player.write(token_packet("CRIODATA", block_crc(block))));
    TRY(player.write(block));
    TRY(expect_token(player, "SRIODATA", "upload block"));
    if (sent) sent(std::min(offset + kBlockSize, audio.size()), audio.size());
  }
  TRY(player.write(token_packet("CRIOINFO")));
  TRY(player.write(record));
  TRY(player.read(kTokenPacketSize));  // the answer to the record is not looked at
  TRY(player.command(kFinalize, 0, 0));
  return Done{};
}

// The search for the number the player gave the new song: slots 0..2999 (and 3000 when the
// walk found no match and no end), by size, type and time, as vexan looks for it.
Status find_new_file(Player& player, const Upload& upload) {
  std::uint32_t exact = 0;
  std::uint32_t fuzzy = 0;
  const auto consider = [&](const Bytes& record) {
    if (read_u32_le(record, 8) != upload.size || read_u32_le(record, 24) != kTypeSong) return;
    const std::uint32_t file_no = read_u32_le(record, 0);
    if (read_u32_le(record, 16) == upload.mod_date) {
      exact = std::max(exact, file_no);
    } else if (exact == 0) {
      fuzzy = std::max(fuzzy, file_no);
    }
  };
  Result<bool> ran_through = walk_slots(player, 0, 0, 2999, consider);
  TRY(ran_through);
  if (ran_through.value() && exact == 0 && fuzzy == 0)
    TRY(walk_slots(player, 0, kLastSlot, kLastSlot, consider));
  if (exact == 0 && fuzzy == 0) return Error{"the uploaded song was not found on unit 0"};
  return Done{};
}

// A file read whole, plainly: one buffer of its size, filled by one read.
struct FileData {
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size = 0;
  std::span<const std::uint8_t> view() const { return {bytes.get(), size}; }
};

struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The whole file; one that could not be described by the player's 32-bit sizes is refused
// before it is read.
Result<FileData> read_whole(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return Error{"not a file: " + path.string()};
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return Error{"cannot read " + path.string() + ": " + error.message()};
  if (size > 0xFFFFFFFFu - kFileRecordSize)
    return Error{"too large for the player: " + path.string()};
  const std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "rb"));
  if (!file) return Error{"cannot open " + path.string()};
  FileData data{std::make_unique_for_overwrite<std::uint8_t[]>(size), 0};
  data.size = std::fread(data.bytes.get(), 1, size, file.get());
  if (std::ferror(file.get()) || data.size != size) return Error{"cannot read " + path.string()};
  return data;
}

// What vexan's "upload_song" of the file to unit 0 does, timed from reading the file to the
// player's last answer, with the file's read, the checks before the transfer, the transfer and
// the search for the new song's number timed apart. Only the bytes after the ID3v2 tag are
// sent, as vexan sends them.

}  // namespace

Result<UploadFigures> upload_new_song(Player& player, const std::filesystem::path& path,
                                      const BlockSent& sent) {
  const Clock::time_point start = Clock::now();
  Result<FileData> data = read_whole(path);
  if (!data.ok()) return Error{data.error()};
  UploadFigures figures;
  figures.read_ms = elapsed_ms(start);
  Tags tags;
  const std::size_t tag_size = read_tag(data.value().view(), tags);
  const auto audio = data.value().view().subspan(tag_size);
  const Upload record = upload_record(path, audio.size(), tags);

  Status done = check_room(player);
  if (done.ok()) done = check_space(player, audio.size());
  if (done.ok()) {
    figures.checks_ms = elapsed_ms(start);
    const Clock::time_point sending = Clock::now();
    done = write_file(player, audio, record.record, sent);
    figures.transfer_ms = elapsed_ms(sending);
    if (done.ok()) done = find_new_file(player, record);
    // A transfer that went wrong is abandoned, as vexan does, so the player leaves it.
    if (!done.ok()) (void)player.write(token_packet("CRIOABRT"));
  }
  if (!done.ok()) return Error{"upload: " + done.error()};
  figures.upload_ms = elapsed_ms(start);
  figures.find_ms = figures.upload_ms - figures.checks_ms - figures.transfer_ms;
  figures.bytes = audio.size();
  return figures;
}

std::string upload_figures_json(const UploadFigures& figures) {
  char line[192];
  std::snprintf(line, sizeof line,
                R"({"upload_ms": %.1f, "read_ms": %.1f, "checks_ms": %.1f, "transfer_ms": %.1f, )"
                R"("find_ms": %.1f, "bytes": %zu})",
                figures.upload_ms, figures.read_ms, figures.checks_ms, figures.transfer_ms,
                figures.find_ms, figures.bytes);
  return line;
}

}  // namespace vexan::bench
