#include "core/mp3/ebml_doc_type.h"

#include <bit>

namespace vexan::core {
namespace {

constexpr std::uint64_t kEbmlHeaderId = 0x1A45DFA3;
constexpr std::uint64_t kDocTypeId = 0x4282;

// An EBML variable-length number: its first byte's leading zeros give its length, one to
// eight bytes. Element ids keep the length marker; sizes drop it.
struct Vint {
  std::uint64_t value = 0;
  std::size_t length = 0;
};

std::optional<Vint> vint_at(ByteView data, std::size_t pos, bool keep_marker) {
  if (pos >= data.size() || data[pos] == 0) return std::nullopt;
  const auto length = static_cast<std::size_t>(std::countl_zero(data[pos])) + 1;
  if (pos + length > data.size()) return std::nullopt;
  std::uint64_t value = keep_marker ? data[pos] : data[pos] & (0xFFu >> length);
  for (std::size_t i = 1; i < length; ++i) value = value << 8 | data[pos + i];
  return Vint{value, length};
}

// An element's id and size, and where its body starts.
struct Element {
  std::uint64_t id = 0;
  std::uint64_t size = 0;
  std::size_t body = 0;
};

std::optional<Element> element_at(ByteView data, std::size_t pos) {
  const auto id = vint_at(data, pos, true);
  if (!id) return std::nullopt;
  const auto size = vint_at(data, pos + id->length, false);
  if (!size) return std::nullopt;
  const std::size_t body = pos + id->length + size->length;
  if (size->value > data.size() - body) return std::nullopt;
  return Element{id->value, size->value, body};
}

}  // namespace

std::optional<std::string_view> ebml_doc_type(ByteView data) {
  const auto header = element_at(data, 0);
  if (!header || header->id != kEbmlHeaderId) return std::nullopt;
  const auto fields = data.subspan(header->body, header->size);
  std::size_t pos = 0;
  while (const auto field = element_at(fields, pos)) {
    if (field->id == kDocTypeId) {
      const std::string_view type(reinterpret_cast<const char*>(fields.data()) + field->body,
                                  field->size);
      return type.substr(0, type.find('\0'));  // a string may be padded with zeros
    }
    pos = field->body + field->size;
  }
  return std::nullopt;
}

}  // namespace vexan::core
