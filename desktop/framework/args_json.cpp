#include "desktop/framework/args_json.h"

#include <optional>
#include <string>

#include <fmt/format.h>

namespace vexan::desktop {
namespace {

// The library's texts begin with their own tag, "[json.exception.parse_error.101] ".
std::string_view without_tag(std::string_view what) {
  if (what.starts_with('[')) {
    const auto end = what.find("] ");
    if (end != std::string_view::npos) return what.substr(end + 2);
  }
  return what;
}

// A first pass that builds nothing: it counts the nesting and keeps the parser's error, so
// that a value is built only from text that is whole and shallow enough.
class Check final : public nlohmann::json_sax<Json> {
 public:
  const std::optional<std::string>& failure() const { return failure_; }

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool key(string_t&) override { return true; }
  bool start_object(std::size_t) override { return deeper(); }
  bool end_object() override { return shallower(); }
  bool start_array(std::size_t) override { return deeper(); }
  bool end_array() override { return shallower(); }

  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& error) override {
    const std::string_view what = without_tag(error.what());
    // Syntax errors name their line and column; the others (a number out of range) do not.
    failure_ = dynamic_cast<const nlohmann::detail::parse_error*>(&error) != nullptr
                   ? fmt::format("arguments are not valid JSON: {}", what)
                   : fmt::format("arguments are not valid JSON: {} at byte {}", what, position);
    return false;
  }

 private:
  bool deeper() {
    if (++depth_ <= kMaxJsonDepth) return true;
    failure_ = fmt::format("arguments nested deeper than {} levels", kMaxJsonDepth);
    return false;
  }
  bool shallower() {
    --depth_;
    return true;
  }

  std::size_t depth_ = 0;
  std::optional<std::string> failure_;
};

}  // namespace

core::Result<Json> parse_args_json(std::string_view text) {
  Check check;
  const bool whole =
      Json::sax_parse(text, &check, nlohmann::detail::input_format_t::json, /*strict=*/true,
                      /*ignore_comments=*/false);
  if (!whole) {
    return core::CoreError::other(check.failure().value_or("arguments are not valid JSON"));
  }
  return Json::parse(text, nullptr, /*allow_exceptions=*/false);
}

}  // namespace vexan::desktop
