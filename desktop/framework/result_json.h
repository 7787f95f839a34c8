/*
 * Declares the JSON writers as one overload set, so the argument's type picks the keys. The array
 * template calls the same set for its elements, which therefore need an overload of their own.
 */
#pragma once

#include <vector>

#include "desktop/framework/json_text.h"
#include "desktop/framework/result_types.h"

namespace vexan::desktop {

Json to_json(const SongEntry& entry);
Json to_json(const std::vector<SongEntry>& entries);
Json to_json(const ConnectionStatus& status);
Json to_json(const UsbDeviceInfo& device);
Json to_json(const StorageInfo& storage);
Json to_json(const TechnicalInfo& technical);
Json to_json(const Id3Info& id3);
Json to_json(const SongDetail& detail);
Json to_json(const BatchUploadResult& result);
Json to_json(const TransferProgress& progress);
Json to_json(const RenameProgress& progress);

// An array of the elements' objects, in order.
template <class T>
Json to_json_array(const std::vector<T>& items) {
  // Starts as an array because a default Json is null, which an empty list would then be written
  // as.
  Json array = Json::array();
  for (const auto& item : items) array.push_back(to_json(item));
  return array;
}

}  // namespace vexan::desktop
