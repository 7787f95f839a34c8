#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace vexan::shell {

// The web view's helper processes (web content, network, GPU) that this program started.
std::vector<pid_t> web_helper_processes();

// Runs the main loop until every one of `helpers` has ended, or `bound` has passed. The
// network process writes the page's local storage out when its last client goes, so waiting
// for it is what keeps a setting saved just before exit. True when all of them ended.
bool wait_for_web_helpers(const std::vector<pid_t>& helpers, std::chrono::milliseconds bound);

// "name (pid)" of each of `helpers` still running, joined by ", ", for the log.
std::string running_web_helpers(const std::vector<pid_t>& helpers);

}  // namespace vexan::shell
