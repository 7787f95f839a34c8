#include "webdav/webdav_status.h"

#include <nlohmann/json.hpp>

namespace vexan::webdav {

std::string webdav_status_json(const WebDavStatus& status) {
  nlohmann::ordered_json json;
  if (const auto* running = std::get_if<webdav_status::Running>(&status)) {
    json["type"] = "running";
    json["addr"] = running->addr;
  } else {
    json["type"] = "stopped";
  }
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace vexan::webdav
