/*
 * Cuts JSON object text into key and value slices in one forward pass. split_object_members drives
 * a Scanner whose position never moves back, and takes each slice between the positions before and
 * after a skip. The slices are views into the caller's text, so that text must outlive the result.
 */
#include "shell/json_members.h"

#include <string>

namespace vexan::shell {
namespace {

// Marks a failed skip in the same return value as a depth. A depth cannot exceed the text length,
// so it never collides with npos.
constexpr std::size_t kNone = std::string_view::npos;

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool at_end() const { return pos_ >= text_.size(); }
  std::size_t pos() const { return pos_; }
  void skip_blanks() {
    while (!at_end() && is_blank(text_[pos_])) ++pos_;
  }
  bool take(char c) {
    if (at_end() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  char peek() const { return at_end() ? '\0' : text_[pos_]; }

  // From an opening quote past its closing quote; false when the string never ends.
  bool skip_string() {
    ++pos_;
    while (!at_end()) {
      const char c = text_[pos_++];
      if (c == '\\') {
        // The escaped character is passed unread, so \" does not close the string. A backslash at
        // the very end puts pos_ one past the size, which the >= in at_end still counts as the
        // end.
        ++pos_;
      } else if (c == '"') {
        return true;
      }
    }
    return false;
  }

  // Past one value; its nesting depth, or kNone when its brackets or quotes do not match.
  std::size_t skip_value() {
    const char first = peek();
    if (first == '"') return skip_string() ? 0 : kNone;
    if (first == '{' || first == '[') return skip_container();
    const std::size_t start = pos_;
    // A bare token runs up to a blank or a structural character, so nope passes here just as true
    // does.
    while (!at_end() && !is_blank(peek()) && peek() != ',' && peek() != '}' && peek() != ']' &&
           peek() != '{' && peek() != '[' && peek() != '"' && peek() != ':') {
      ++pos_;
    }
    // An empty token means the value is missing, as in {"a":}.
    return pos_ > start ? 0 : kNone;
  }

 private:
  // closers holds the bracket that each open container still awaits, and its largest size is the
  // depth: [1,{"x":"]"}] gives 2, {} gives 1.
  std::size_t skip_container() {
    std::string closers;
    std::size_t deepest = 0;
    while (!at_end()) {
      const char c = peek();
      if (c == '"') {
        if (!skip_string()) return kNone;
        continue;
      }
      ++pos_;
      if (c == '{' || c == '[') {
        closers.push_back(c == '{' ? '}' : ']');
        if (closers.size() > deepest) deepest = closers.size();
      } else if (c == '}' || c == ']') {
        // The stack is not empty here: skip_value enters on an opening bracket, and the loop
        // returns once the last one closes.
        if (closers.back() != c) return kNone;
        closers.pop_back();
        if (closers.empty()) return deepest;
      }
    }
    return kNone;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<std::vector<RawMember>> split_object_members(std::string_view text) {
  Scanner scan(text);
  std::vector<RawMember> members;
  scan.skip_blanks();
  if (!scan.take('{')) return std::nullopt;
  scan.skip_blanks();
  if (!scan.take('}')) {
    while (true) {
      // Another key must follow a comma, so {"a":1,} is refused here.
      scan.skip_blanks();
      if (scan.peek() != '"') return std::nullopt;
      const std::size_t key_start = scan.pos();
      if (!scan.skip_string()) return std::nullopt;
      const std::string_view key = text.substr(key_start, scan.pos() - key_start);
      scan.skip_blanks();
      if (!scan.take(':')) return std::nullopt;
      scan.skip_blanks();
      const std::size_t value_start = scan.pos();
      const std::size_t depth = scan.skip_value();
      if (depth == kNone) return std::nullopt;
      members.push_back({key, text.substr(value_start, scan.pos() - value_start), depth});
      scan.skip_blanks();
      if (scan.take('}')) break;
      if (!scan.take(',')) return std::nullopt;
    }
  }
  scan.skip_blanks();
  if (!scan.at_end()) return std::nullopt;
  return members;
}

}  // namespace vexan::shell
