/*
 * Turns the JSON argument "items" into rename items, and previews and batch results back into
 * JSON. Reading goes from the list to each element and then to each field, and the first failure
 * ends it with its reason text. Elements written as objects and as arrays share one field reader,
 * driven by positions in a single key table. Keys named twice come from a separate scan of the raw
 * payload and are matched to the elements by index.
 */
#include "desktop/commands/title_forms.h"

#include <array>
#include <string_view>

#include <fmt/format.h>

#include "desktop/framework/item_key_scan.h"
#include "desktop/framework/json_reader.h"

namespace vexan::desktop {
namespace {

using core::titles::RenameItemInput;

// The order is binding: a position here is the case number in read_field and the place of the
// value in an array element. Changing one without the others would put values into the wrong
// fields.
constexpr std::array<std::string_view, 3> kItemKeys = {"fileNo", "memUnit", "title"};

using RepeatedKey = std::optional<std::string>;

core::Status read_field(std::size_t index, const Json& value, RenameItemInput& item) {
  switch (index) {
    case 0: {
      VEXAN_TRY_ASSIGN(item.file_no, json_reader::read_u32(value));
      return {};
    }
    case 1: {
      VEXAN_TRY_ASSIGN(item.mem_unit, json_reader::read_u8(value));
      return {};
    }
    // Index 2, the title; both callers stay below the size of kItemKeys.
    default: {
      VEXAN_TRY_ASSIGN(item.title, json_reader::read_text(value));
      return {};
    }
  }
}

// Present keys are tested before missing ones, in field order whatever the text's order; a
// known key named twice fails in between.
core::Result<RenameItemInput> read_item_object(const Json& object, const RepeatedKey& repeated) {
  RenameItemInput item;
  // For {"title":5} this loop fails on the type of 5 before the missing "fileNo" is noticed.
  for (std::size_t i = 0; i < kItemKeys.size(); ++i) {
    const auto it = object.find(std::string(kItemKeys[i]));
    if (it != object.end()) VEXAN_TRY(read_field(i, *it, item));
  }
  if (repeated) return core::CoreError::other(fmt::format("duplicate field `{}`", *repeated));
  for (const std::string_view key : kItemKeys) {
    if (!object.contains(std::string(key))) {
      return core::CoreError::other(fmt::format("missing field `{}`", key));
    }
  }
  return item;
}

// The length is tested as the values are taken.
core::Result<RenameItemInput> read_item_array(const Json& array) {
  RenameItemInput item;
  for (std::size_t i = 0; i < kItemKeys.size(); ++i) {
    // [3,1] reads both values and then fails with length 2, while ["x"] fails on the type of "x"
    // and its length is never mentioned.
    if (i >= array.size()) {
      return json_reader::invalid_length(array.size(), "struct RenameItemInput with 3 elements");
    }
    VEXAN_TRY(read_field(i, array[i], item));
  }
  // Reached only after three good values, so [3,1,"x",0] is refused for its length 4.
  if (array.size() > kItemKeys.size()) {
    return json_reader::invalid_length(array.size(), "fewer elements in array");
  }
  return item;
}

}  // namespace

core::Result<std::vector<RenameItemInput>> read_rename_items(
    const Json& value, const std::vector<std::optional<std::string>>& repeated_keys) {
  if (!value.is_array()) return json_reader::invalid_type(value, "a sequence");
  std::vector<RenameItemInput> items;
  items.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const Json& element = value[i];
    if (element.is_object()) {
      const RepeatedKey none;
      // The list may be shorter than the array, and is empty by default; elements beyond its end
      // count as having no repeated key.
      const RepeatedKey& repeated = i < repeated_keys.size() ? repeated_keys[i] : none;
      VEXAN_TRY_ASSIGN(auto item, read_item_object(element, repeated));
      items.push_back(std::move(item));
    } else if (element.is_array()) {
      VEXAN_TRY_ASSIGN(auto item, read_item_array(element));
      items.push_back(std::move(item));
    } else {
      return json_reader::invalid_type(element, "struct RenameItemInput");
    }
  }
  return items;
}

core::Result<std::vector<RenameItemInput>> rename_items_arg(const CommandArgs& args) {
  constexpr std::string_view kKey = "items";
  // The scan must look at the same "items" array that args.read hands over, or index i would mean
  // different elements in the two.
  const auto repeated =
      repeated_element_keys(args.payload(), kKey, {kItemKeys.begin(), kItemKeys.end()});
  return args.read(kKey, [&](const Json& value) { return read_rename_items(value, repeated); });
}

// Answers use snake_case keys, unlike the camelCase keys of the arguments.
Json to_json(const core::titles::RenamePreview& preview) {
  Json json = Json::object();
  json["file_no"] = preview.file_no;
  json["mem_unit"] = preview.mem_unit;
  json["original"] = preview.original;
  json["new_title"] = preview.new_title;
  json["changed"] = preview.changed;
  return json;
}

Json to_json(const core::rename::BatchRenameResult& result) {
  Json json = Json::object();
  json["file_no"] = result.file_no;
  json["mem_unit"] = result.mem_unit;
  json["success"] = result.success;
  json["original"] = result.original;
  json["new_title"] = result.new_title;
  json["error"] = result.error;
  return json;
}

namespace {

template <class T>
Json array_of(const std::vector<T>& elements) {
  // Starts as an array so that an empty list becomes [] and not null. The overload of to_json
  // follows from the element type.
  Json array = Json::array();
  for (const auto& element : elements) array.push_back(to_json(element));
  return array;
}

}  // namespace

Json previews_json(const std::vector<core::titles::RenamePreview>& previews) {
  return array_of(previews);
}

Json results_json(const std::vector<core::rename::BatchRenameResult>& results) {
  return array_of(results);
}

}  // namespace vexan::desktop
