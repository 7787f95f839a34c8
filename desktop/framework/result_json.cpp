/*
 * Builds the JSON objects that the page receives for the command results and progress events. Json
 * keeps insertion order, so the order of the assignments is the order of the keys in the written
 * text, and moving a line changes the output. Nested values go through the other overloads: a song
 * detail is put together from those for its entry, technical data and ID3 texts. Numbers and texts
 * go out as the fields hold them.
 */
#include "desktop/framework/result_json.h"

namespace vexan::desktop {

Json to_json(const SongEntry& entry) {
  Json j = Json::object();
  j["file_no"] = entry.file_no;
  j["size"] = entry.size;
  j["time"] = entry.time;
  j["name"] = entry.name;
  j["title"] = entry.title;
  j["artist"] = entry.artist;
  j["album"] = entry.album;
  j["bit_rate"] = entry.bit_rate;
  j["mem_unit"] = entry.mem_unit;
  return j;
}

// Lets a song list be passed to to_json just like a single result.
Json to_json(const std::vector<SongEntry>& entries) {
  return to_json_array(entries);
}

Json to_json(const ConnectionStatus& status) {
  Json j = Json::object();
  j["connected"] = status.connected;
  j["model"] = status.model;
  return j;
}

Json to_json(const UsbDeviceInfo& device) {
  Json j = Json::object();
  j["vid"] = device.vid;
  j["pid"] = device.pid;
  j["vid_num"] = device.vid_num;
  j["pid_num"] = device.pid_num;
  j["name"] = device.name;
  j["manufacturer"] = device.manufacturer;
  j["is_diamond"] = device.is_diamond;
  return j;
}

Json to_json(const StorageInfo& storage) {
  Json j = Json::object();
  j["mem_unit"] = storage.mem_unit;
  j["present"] = storage.present;
  j["size"] = storage.size;
  j["used"] = storage.used;
  j["free"] = storage.free;
  j["size_formatted"] = storage.size_formatted;
  return j;
}

Json to_json(const TechnicalInfo& technical) {
  Json j = Json::object();
  j["duration"] = technical.duration;
  j["sample_rate"] = technical.sample_rate;
  j["bit_rate"] = technical.bit_rate;
  j["layer"] = technical.layer;
  j["channels"] = technical.channels;
  return j;
}

Json to_json(const Id3Info& id3) {
  Json j = Json::object();
  j["title"] = id3.title;
  j["artist"] = id3.artist;
  j["album"] = id3.album;
  j["year"] = id3.year;
  j["genre"] = id3.genre;
  j["track"] = id3.track;
  j["composer"] = id3.composer;
  return j;
}

Json to_json(const SongDetail& detail) {
  Json j = Json::object();
  j["basic"] = to_json(detail.basic);
  // The key is written even without a value, as null, so the object has the same keys in either
  // case. Json(nullptr) gives both branches of the conditional one type.
  j["technical"] = detail.technical ? to_json(*detail.technical) : Json(nullptr);
  j["id3"] = to_json(detail.id3);
  // The bytes become an array of numbers, such as [255,216], and not a text.
  j["cover_art"] = detail.cover_art ? Json(*detail.cover_art) : Json(nullptr);
  j["mod_date"] = detail.mod_date;
  return j;
}

Json to_json(const BatchUploadResult& result) {
  Json j = Json::object();
  j["path"] = result.path;
  j["success"] = result.success;
  // The field is a signed 64-bit number, so it holds the largest u32, 4294967295, as well as its
  // default of -1.
  j["file_no"] = result.file_no;
  j["error"] = result.error;
  return j;
}

Json to_json(const TransferProgress& progress) {
  Json j = Json::object();
  j["transferred"] = progress.transferred;
  j["total"] = progress.total;
  return j;
}

Json to_json(const RenameProgress& progress) {
  Json j = Json::object();
  j["current"] = progress.current;
  j["total"] = progress.total;
  j["current_title"] = progress.current_title;
  j["phase"] = progress.phase;
  return j;
}

}  // namespace vexan::desktop
