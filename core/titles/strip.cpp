/*
 * Strips a title in fixed stages: brackets, quotes, quality tags, stop words, and last the white
 * space. A stage works on the text left by the one before and appends what it took out to one
 * shared list, so that list is ordered by stage and not by place in the title. The input is made
 * valid UTF-8 before the first stage, which the later byte searches rely on. White space comes
 * last because the word stages leave spaces behind.
 */
#include "core/titles/strip.h"

#include <algorithm>
#include <optional>

#include "core/protocol/utf8.h"
#include "core/titles/char_props.h"

namespace vexan::core::titles {

// Matching compares bytes, so a spelling with other capitals needs its own entry: "FLAC" and
// "flac" are found, "Flac" is not. The size is part of the type and must agree with the
// declaration in the header.
const std::array<std::string_view, 43> QUALITY_TAGS{
    "Hi-Res",
    "Hi-res",
    "HiRes",
    "Hires",
    "hires",
    "无损",
    "FLAC",
    "flac",
    "APE",
    "ape",
    "SQ",
    "HQ",
    "Lossless",
    "lossless",
    "4K",
    "8K",
    "2K",
    "1080P",
    "1080p",
    "720P",
    "720p",
    "高清",
    "HDR",
    "hdr",
    "60FPS",
    "60fps",
    "30FPS",
    "30fps",
    "原创",
    "remix",
    "Remix",
    "REMIX",
    "cover",
    "Cover",
    "COVER",
    "MV",
    "PV",
    "mv",
    "pv",
    "bilibili",
    "B站",
    "哔哩哔哩",
    "在百万级播音室大声听",
};

namespace {

// The corner brackets 「 and 『 are also quotes in closing_quote_of; with both options on, the
// bracket stage gets them first. 《 is not listed, so book title marks stay.
bool is_opening_bracket(char32_t cp) {
  switch (cp) {
    case U'(':
    case U'[':
    case U'{':
    case U'〈':
    case U'「':
    case U'『':
    case U'【':
    case U'〔':
    case U'〖':
    case U'（':
      return true;
    default:
      return false;
  }
}

bool is_closing_bracket(char32_t cp) {
  switch (cp) {
    case U')':
    case U']':
    case U'}':
    case U'〉':
    case U'」':
    case U'』':
    case U'】':
    case U'〕':
    case U'〗':
    case U'）':
      return true;
    default:
      return false;
  }
}

// The closing mark of the quote that `cp` opens.
std::optional<char32_t> closing_quote_of(char32_t cp) {
  // The straight marks close themselves, so an apostrophe opens a quote as well.
  switch (cp) {
    case U'"':
      return U'"';
    case U'\'':
      return U'\'';
    case U'‘':
      return U'’';
    case U'“':
      return U'”';
    case U'「':
      return U'」';
    case U'『':
      return U'』';
    default:
      return std::nullopt;
  }
}

// Any closer ends the innermost open bracket. While a bracket is open the text is held back,
// so an opener that never closes keeps what follows it.
std::string strip_brackets(std::string_view text, std::vector<std::string>& removed) {
  struct OpenBracket {
    // Size of the held-back text before the opener was added; cutting back to it drops the opener
    // and its contents.
    std::size_t pending_length;
    std::size_t input_offset;
  };
  struct RemovedPiece {
    std::size_t input_offset;
    std::string text;
  };
  std::string out;
  // Text since the outermost open bracket. It is empty whenever no bracket is open, because the
  // outermost one was opened at length 0.
  std::string pending;
  std::vector<OpenBracket> open;
  std::vector<RemovedPiece> pieces;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t cp = next_code_point(text, pos);
    if (is_opening_bracket(cp)) {
      open.push_back({pending.size(), start});
      append_utf8(pending, cp);
    } else if (open.empty()) {
      append_utf8(out, cp);
    } else if (is_closing_bracket(cp)) {
      const OpenBracket closed = open.back();
      open.pop_back();
      // In "a(b(c)d" the inner bracket opens at length 2, so "(b(c" is cut back to "(b". The "d"
      // follows, and the end of the loop adds "(bd" to "a".
      pending.resize(closed.pending_length);
      // Pieces closed inside this bracket are part of it.
      while (!pieces.empty() && pieces.back().input_offset > closed.input_offset) {
        // In "a(b[c]d)e" the piece "[c]" starts at offset 3 and the outer bracket at 1, so "[c]"
        // goes and "(b[c]d)" is reported whole.
        pieces.pop_back();
      }
      pieces.push_back({closed.input_offset, decode_utf8_lossy(text.substr(
                                                 closed.input_offset, pos - closed.input_offset))});
    } else {
      append_utf8(pending, cp);
    }
  }
  out += pending;
  for (auto& piece : pieces) removed.push_back(std::move(piece.text));
  return out;
}

// A quote that never closes loses only its opening mark.
std::string strip_quotes(std::string_view text, std::vector<std::string>& removed) {
  std::string out;
  // The quoted text without its opening mark, needed again if the quote stays open to the end.
  std::string collected;
  bool quote_open = false;
  char32_t closing = 0;
  std::size_t quote_start = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t cp = next_code_point(text, pos);
    if (!quote_open) {
      if (const auto mark = closing_quote_of(cp)) {
        quote_open = true;
        closing = *mark;
        quote_start = start;
        collected.clear();
      } else {
        append_utf8(out, cp);
      }
    } else if (cp == closing) {
      // Other opening marks inside a quote are plain text, as there is no nesting here. "It's a
      // 'test'" loses "'s a '" first, and the last mark then opens a quote that does not close,
      // which leaves "Ittest".
      removed.push_back(decode_utf8_lossy(text.substr(quote_start, pos - quote_start)));
      quote_open = false;
    } else {
      append_utf8(collected, cp);
    }
  }
  if (quote_open) out += collected;
  return out;
}

// Longest first, equal lengths in their given order.
std::vector<std::string_view> by_length_longest_first(std::vector<std::string_view> words) {
  // Sizes are in bytes, so 无损 with six comes before FLAC with four. Longer words go first because
  // a shorter one inside them would break them up before they could match.
  std::stable_sort(words.begin(), words.end(),
                   [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
  return words;
}

// Every occurrence of each word becomes one space; both sides are valid UTF-8, so a match
// always starts and ends on character boundaries.
std::string replace_words(std::string text, const std::vector<std::string_view>& words,
                          std::vector<std::string>& removed) {
  for (const std::string_view word : words) {
    // An empty word would match at the same position again and again, and the loop below would not
    // end.
    if (word.empty()) continue;
    std::string replaced;
    std::size_t from = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, from)) {
      replaced.append(text, from, at - from);
      // The space keeps the neighbours apart: "abc" without "b" becomes "a c".
      replaced.push_back(' ');
      removed.emplace_back(word);
      from = at + word.size();
    }
    // A match ends past position 0, since the word is not empty; 0 therefore means that nothing
    // was found and the text can stay.
    if (from == 0) continue;
    replaced.append(text, from, std::string::npos);
    text = std::move(replaced);
  }
  return text;
}

std::string collapse_white_space(std::string_view text) {
  std::string out;
  bool in_space = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t cp = next_code_point(text, pos);
    if (is_white_space(cp)) {
      in_space = true;
      continue;
    }
    // A space is written when the next visible character arrives, which drops trailing white
    // space; the check on the output drops leading white space.
    if (in_space && !out.empty()) out.push_back(' ');
    in_space = false;
    append_utf8(out, cp);
  }
  return out;
}

}  // namespace

StripResult strip_title(std::string_view title, const StripOptions& options) {
  StripResult result;
  std::string text = decode_utf8_lossy(title);
  if (options.strip_parentheses) text = strip_brackets(text, result.removed);
  if (options.strip_quotes) text = strip_quotes(text, result.removed);
  if (options.strip_quality_tags) {
    // Sorted once, on the first call that needs it. The sort works on a copy of the views, so
    // QUALITY_TAGS keeps its order.
    static const auto ordered_tags =
        by_length_longest_first({QUALITY_TAGS.begin(), QUALITY_TAGS.end()});
    text = replace_words(std::move(text), ordered_tags, result.removed);
  }
  // Stop words have no flag: a list that is not empty switches them on.
  if (!options.custom_words.empty()) {
    // Stop words are decoded like the title, so that both sides compare as valid UTF-8. This
    // vector owns the text behind the views and must outlive the replace_words call.
    std::vector<std::string> clean_words;
    clean_words.reserve(options.custom_words.size());
    for (const auto& word : options.custom_words) clean_words.push_back(decode_utf8_lossy(word));
    text = replace_words(std::move(text),
                         by_length_longest_first({clean_words.begin(), clean_words.end()}),
                         result.removed);
  }
  result.text = collapse_white_space(text);
  return result;
}

}  // namespace vexan::core::titles
