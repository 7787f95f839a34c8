#pragma once

#include <string>
#include <string_view>

namespace vexan::shell {

// The short label an app indicator shows beside its icon: the progress of a running
// transfer ("2/5"), read back from the tray tooltip "vexan - 正在传输 (2/5)"; empty for every
// other tooltip, which takes the label away.
std::string tray_label_for_tooltip(std::string_view tooltip);

}  // namespace vexan::shell
