/*
 * Reads the transfer progress back out of a tray tooltip, accepting nothing but the fixed prefix,
 * two runs of digits around a slash, and a closing parenthesis.
 */
#include "shell/tray_label.h"

#include <algorithm>

namespace vexan::shell {

namespace {

constexpr std::string_view TRANSFER_PREFIX = "vexan - 正在传输 (";

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string tray_label_for_tooltip(std::string_view tooltip) {
  if (!tooltip.starts_with(TRANSFER_PREFIX) || !tooltip.ends_with(')')) return {};
  // A tooltip that is just the prefix ends in "(", so the subtraction cannot wrap below zero.
  const std::string_view inner =
      tooltip.substr(TRANSFER_PREFIX.size(), tooltip.size() - TRANSFER_PREFIX.size() - 1);
  const auto slash = inner.find('/');
  if (slash == std::string_view::npos) return {};
  if (!all_digits(inner.substr(0, slash)) || !all_digits(inner.substr(slash + 1))) return {};
  return std::string(inner);
}

}  // namespace vexan::shell
