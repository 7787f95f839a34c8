#pragma once

#include <string>

#include "desktop/framework/shell_port.h"

namespace vexan::shell {

// The tray icon's tooltip; the first matching line wins: a transfer with a non-zero total
// ("vexan - 正在传输 (2/5)"), then the connection. The state the tray starts with reads
// "vexan - 未连接设备".
std::string tray_tooltip(const desktop::TrayState& state);

// The short label an app indicator shows beside its icon: the progress of a transfer that the
// tooltip shows ("2/5"); empty for every other state, which takes the label away.
std::string tray_label(const desktop::TrayState& state);

}  // namespace vexan::shell
