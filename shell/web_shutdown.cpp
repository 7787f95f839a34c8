/*
 * Finds the WebKit child processes of this program through /proc and waits for them to end while
 * the main loop keeps running. The list from web_helper_processes is what the other two functions
 * work on. A helper that has ended and been reaped is no longer in /proc, so the list has to be
 * taken before the view is closed.
 */
#include "shell/web_shutdown.h"

#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace vexan::shell {

namespace {

// The parent and state fields of /proc/<pid>/stat; the name in parentheses may hold blanks.
bool read_stat(pid_t pid, pid_t& parent, char& state) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(file, text)) return false;
  // The name may itself hold ")", so the last one marks its end.
  const auto close = text.rfind(')');
  // In "12 (a b) S 7" the parenthesis is at 7, the state at 9 and the parent starts at 11, so
  // close + 4 must lie within the text.
  if (close == std::string::npos || close + 4 > text.size()) return false;
  state = text[close + 2];
  parent = static_cast<pid_t>(std::atol(text.c_str() + close + 4));
  return true;
}

std::string process_name(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(file, name);
  return name;
}

bool has_ended(pid_t pid) {
  pid_t parent = 0;
  char state = 0;
  // Gone, or a zombie that no one has reaped yet.
  return !read_stat(pid, parent, state) || state == 'Z' || state == 'X';
}

}  // namespace

std::vector<pid_t> web_helper_processes() {
  std::vector<pid_t> out;
  const pid_t self = getpid();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() ||
        !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const auto pid = static_cast<pid_t>(std::atol(name.c_str()));
    pid_t parent = 0;
    char state = 0;
    if (!read_stat(pid, parent, state) || parent != self) continue;
    // The kernel keeps at most 15 characters in comm, so "WebKitWebProcess" reads
    // "WebKitWebProces"; the prefix still matches.
    if (process_name(pid).starts_with("WebKit")) out.push_back(pid);
  }
  return out;
}

bool wait_for_web_helpers(const std::vector<pid_t>& helpers, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    // The view and its context talk to their processes through the main loop while closing.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    // Checked before the deadline, so a bound of zero still drains the loop and looks once.
    if (std::all_of(helpers.begin(), helpers.end(), has_ended)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string running_web_helpers(const std::vector<pid_t>& helpers) {
  std::string out;
  for (const pid_t pid : helpers) {
    if (has_ended(pid)) continue;
    if (!out.empty()) out += ", ";
    out += process_name(pid) + " (" + std::to_string(pid) + ")";
  }
  return out;
}

}  // namespace vexan::shell
