#pragma once

#include <string>
#include <variant>

#include <nlohmann/json.hpp>

namespace vexan::webdav {

// The server's state as the page sees it.
namespace webdav_status {
struct Stopped {
  friend bool operator==(const Stopped&, const Stopped&) = default;
};
struct Running {
  std::string addr;  // the server's URL
  friend bool operator==(const Running&, const Running&) = default;
};
}  // namespace webdav_status

using WebDavStatus = std::variant<webdav_status::Stopped, webdav_status::Running>;

// {"type":"stopped"} or {"type":"running","addr":"http://127.0.0.1:8765"}, the tag first.
nlohmann::ordered_json webdav_status_to_json(const WebDavStatus& status);

}  // namespace vexan::webdav
