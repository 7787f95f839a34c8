/*
 * Reports, for each element of one array in the argument object, the first known key that the
 * element repeats. A parsed object keeps one copy of a key, so the text is scanned as parser
 * events instead. value() opens a result entry per element, key() fills it in, and the depth
 * counter tells which container an event belongs to.
 */
#include "desktop/framework/item_key_scan.h"

#include <algorithm>
#include <set>

#include "desktop/framework/json_text.h"

namespace vexan::desktop {
namespace {

// Depths count open containers: the argument object is 1, the array 2, an element's object 3.
constexpr std::size_t kTopLevel = 1;
constexpr std::size_t kArrayLevel = 2;
constexpr std::size_t kElementLevel = 3;

class RepeatedKeyScan final : public nlohmann::json_sax<Json> {
 public:
  RepeatedKeyScan(std::string_view array_key, const std::vector<std::string_view>& known_keys)
      : array_key_(array_key), known_keys_(known_keys) {}

  std::vector<std::optional<std::string>> take() { return std::move(repeated_); }

  bool null() override { return value(false); }
  bool boolean(bool) override { return value(false); }
  bool number_integer(number_integer_t) override { return value(false); }
  bool number_unsigned(number_unsigned_t) override { return value(false); }
  bool number_float(number_float_t, const string_t&) override { return value(false); }
  bool string(string_t&) override { return value(false); }
  bool binary(binary_t&) override { return value(false); }

  bool start_object(std::size_t) override {
    // Called before the depth rises, so that value() sees the level the object stands in: 2 for an
    // element of the array.
    value(true);
    ++depth_;
    return true;
  }
  bool end_object() override {
    --depth_;
    // Closing an object nested inside the element only returns to level 3, so the element's
    // remaining keys are still checked.
    if (depth_ == kArrayLevel) in_element_object_ = false;
    return true;
  }
  bool start_array(std::size_t) override {
    // Nested keys leave at_array_key_ alone, so it speaks of the latest top-level key. An array
    // found deeper down is not mistaken for the wanted one.
    if (depth_ == kTopLevel && at_array_key_) in_array_ = true;
    value(false);
    ++depth_;
    return true;
  }
  bool end_array() override {
    --depth_;
    if (depth_ == kTopLevel) in_array_ = false;
    return true;
  }

  bool key(string_t& key) override {
    if (depth_ == kTopLevel) {
      at_array_key_ = key == array_key_;
      if (at_array_key_) {
        // A later copy of the array key replaces the earlier one, as in the parsed object.
        in_array_ = false;
        // If the later copy is not an array, the result stays empty.
        repeated_.clear();
      }
    } else if (in_element_object_ && depth_ == kElementLevel && is_known(key)) {
      // Only the first repeat is kept: with a and b both known, the keys a, b, b, a give "b". Keys
      // inside nested values lie deeper than level 3 and are not compared.
      if (!seen_.insert(key).second && !repeated_.back()) repeated_.back() = key;
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    repeated_.clear();
    return false;
  }

 private:
  // Every value that begins directly inside the array is one element.
  bool value(bool is_object) {
    // In [[1,2],3] the inner array and the 3 begin at level 2 and make two entries; 1 and 2 begin
    // at level 3 and make none.
    if (in_array_ && depth_ == kArrayLevel) {
      repeated_.emplace_back();
      in_element_object_ = is_object;
      seen_.clear();
    }
    return true;
  }

  bool is_known(const std::string& key) const {
    return std::find(known_keys_.begin(), known_keys_.end(), key) != known_keys_.end();
  }

  // This view and the reference below point at the caller's data, which must outlive the scan.
  std::string_view array_key_;
  const std::vector<std::string_view>& known_keys_;
  std::size_t depth_ = 0;
  bool at_array_key_ = false;
  bool in_array_ = false;
  bool in_element_object_ = false;
  std::set<std::string> seen_;
  std::vector<std::optional<std::string>> repeated_;
};

}  // namespace

// The result runs parallel to the array: for {"items":[{"a":1,"a":2},5,{"a":1}]} with array key
// items and known key a it is "a", none, none. Elements that are not objects keep an empty entry
// so that the indexes still match.
std::vector<std::optional<std::string>> repeated_element_keys(
    std::string_view args_json, std::string_view array_key,
    const std::vector<std::string_view>& known_keys) {
  RepeatedKeyScan scan(array_key, known_keys);
  if (!Json::sax_parse(args_json, &scan, nlohmann::detail::input_format_t::json, true, false)) {
    // An empty result can mean text that does not parse, a missing array or an empty one; the
    // caller cannot tell them apart from this alone.
    return {};
  }
  return scan.take();
}

}  // namespace vexan::desktop
