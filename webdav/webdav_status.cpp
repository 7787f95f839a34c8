/*
 * Turns the status variant into JSON for the page; ordered_json keeps insertion order, so type,
 * written first, stays the first key.
 */
#include "webdav/webdav_status.h"

namespace vexan::webdav {

nlohmann::ordered_json webdav_status_to_json(const WebDavStatus& status) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  if (const auto* running = std::get_if<webdav_status::Running>(&status)) {
    json["type"] = "running";
    json["addr"] = running->addr;
  } else {
    json["type"] = "stopped";
  }
  return json;
}

}  // namespace vexan::webdav
