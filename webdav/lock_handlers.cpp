/*
 * Answers LOCK, UNLOCK and PROPPATCH by searching the request text with string searches and
 * regular expressions, not an XML parser. The locks themselves live in the WriteLocks passed in;
 * the handlers turn headers and body into its arguments and its results into status codes and
 * documents. locked_refusal is the check to make before a changing request is carried out: an
 * empty result lets it go on.
 */
#include "webdav/lock_handlers.h"

#include <charconv>
#include <regex>
#include <string>

#include <fmt/format.h>

#include "webdav/dav_entry.h"

namespace vexan::webdav {
namespace {

// The first "Second-N" of a Timeout header; "Infinite" and anything unreadable ask for the
// longest time the share grants.
std::chrono::seconds requested_timeout(std::string_view header) {
  // The search accepts a list: "Infinite, Second-600" gives 600 seconds, as the digits start 7
  // characters after the match.
  const std::size_t at = header.find("Second-");
  if (at == std::string_view::npos) return WriteLocks::kMaxTimeout;
  std::uint64_t seconds = 0;
  const char* first = header.data() + at + 7;
  const auto [end, error] = std::from_chars(first, header.data() + header.size(), seconds);
  // A number too large for 64 bits is also reported as an error here and gets the maximum.
  if (error != std::errc() || end == first) return WriteLocks::kMaxTimeout;
  // Compared while still unsigned, so a huge value is capped before it could be converted to the
  // signed count of seconds.
  return seconds > static_cast<std::uint64_t>(WriteLocks::kMaxTimeout.count())
             ? WriteLocks::kMaxTimeout
             : std::chrono::seconds(seconds);
}

// The text inside the body's owner element, tags left out and entities kept as they are: the
// owner goes back to the client in the lockdiscovery, where a foreign namespace prefix could
// not be declared.
std::string owner_text(std::string_view body) {
  // Group 3 is the content, up to the first closing tag. \1 demands the same prefix there as in
  // the opening tag; without a prefix it matches nothing, so "<owner>" pairs with "</owner>".
  static const std::regex element(
      R"(<([A-Za-z_][\w.-]*:)?owner(\s[^>]*)?>([\s\S]*?)</\1owner\s*>)");
  std::match_results<std::string_view::const_iterator> found;
  if (!std::regex_search(body.begin(), body.end(), found, element)) return {};
  static const std::regex tags(R"(<[^>]*>)");
  // "<D:href>bob</D:href>" becomes "bob".
  std::string inner = std::regex_replace(found[3].str(), tags, "");
  const auto first = inner.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return inner.substr(first, inner.find_last_not_of(" \t\r\n") - first + 1);
}

// The tokens named in an If header ("<opaquelocktoken:...>").
bool if_names(std::string_view if_header, std::string_view token) {
  // The angle brackets are part of the search, so a token that is merely the beginning of another
  // does not match.
  return if_header.find(fmt::format("<{}>", token)) != std::string_view::npos;
}

// Returns the token without its brackets: in "(<opaquelocktoken:ab>)" open is 1 and close is 20,
// so the 18 characters from position 2 are taken. A missing or unclosed token gives an empty
// string.
std::string first_token(std::string_view header) {
  const std::size_t open = header.find("<opaquelocktoken:");
  if (open == std::string_view::npos) return {};
  const std::size_t close = header.find('>', open);
  if (close == std::string_view::npos) return {};
  return std::string(header.substr(open + 1, close - open - 1));
}

// The owner goes in as stored, because owner_text left its entities in place: escaping again would
// turn "&amp;" into "&amp;amp;". The token is given twice, in the document and, in angle brackets,
// in the header.
DavResponse lock_answer(std::uint16_t status, const WriteLock& lock) {
  const std::string document = fmt::format(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<D:prop xmlns:D=\"DAV:\">\n"
      "  <D:lockdiscovery>\n"
      "    <D:activelock>\n"
      "      <D:locktype><D:write/></D:locktype>\n"
      "      <D:lockscope><D:exclusive/></D:lockscope>\n"
      "      <D:depth>{}</D:depth>\n"
      "      <D:owner>{}</D:owner>\n"
      "      <D:timeout>Second-{}</D:timeout>\n"
      "      <D:locktoken><D:href>{}</D:href></D:locktoken>\n"
      "      <D:lockroot><D:href>{}</D:href></D:lockroot>\n"
      "    </D:activelock>\n"
      "  </D:lockdiscovery>\n"
      "</D:prop>\n",
      lock.deep ? "infinity" : "0", lock.owner, lock.timeout.count(), lock.token,
      percent_encode_href(lock.path));
  return xml_answer(status, document).with_header("Lock-Token", fmt::format("<{}>", lock.token));
}

}  // namespace

DavResponse handle_lock(const DavRequest& request, WriteLocks& locks) {
  const std::string_view body = as_text(request.body);
  const std::chrono::seconds timeout = requested_timeout(request.timeout);
  // A body that is empty or only white space asks for a refresh. When that fails the answer is
  // 412, and no new lock is made in its place.
  if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    const std::string token = first_token(request.if_header);
    const auto refreshed = locks.refresh(token, timeout);
    if (!refreshed) return text_answer(412, "锁令牌无效");
    return lock_answer(200, *refreshed);
  }
  // The words are looked for in the whole body, so one that holds both goes on and is given an
  // exclusive lock.
  if (body.find("shared") != std::string_view::npos &&
      body.find("exclusive") == std::string_view::npos) {
    return text_answer(412, "仅支持独占写锁");
  }
  // Every Depth other than "0" makes a deep lock, reported as "infinity" by lock_answer.
  const bool deep = request.depth != "0";
  const auto created = locks.lock(lock_path(request.url), deep, owner_text(body), timeout);
  if (!created) return text_answer(423, "资源已被锁定");
  // A lock of a name that holds nothing reserves the name and creates nothing (200, not 201):
  // the player cannot hold an empty song, and the locker's PUT stores the content.
  return lock_answer(200, *created);
}

DavResponse handle_unlock(const DavRequest& request, WriteLocks& locks) {
  std::string_view token = request.lock_token;
  // Both tests can hold only for two or more characters, so size() - 2 cannot wrap around. A token
  // sent without brackets is used as it is.
  if (token.starts_with('<') && token.ends_with('>')) token = token.substr(1, token.size() - 2);
  if (!locks.unlock(lock_path(request.url), token)) return text_answer(409, "锁令牌无效");
  return DavResponse{204, {}, {}};
}

std::optional<DavResponse> locked_refusal(const DavRequest& request, const WriteLocks& locks) {
  const auto lock = locks.covering(lock_path(request.url));
  if (!lock || if_names(request.if_header, lock->token)) return std::nullopt;
  return text_answer(423, "资源已被锁定");
}

DavResponse handle_proppatch(const DavRequest& request) {
  // A string of its own, because the iterators and matches below point into it and need it to
  // outlive them.
  const std::string body(as_text(request.body));
  // Every element directly inside a <prop> of the update; its namespace is declared on the
  // element itself or by its prefix anywhere in the document.
  static const std::regex prop_block(R"(<([A-Za-z_][\w.-]*:)?prop\s*>([\s\S]*?)</\1prop\s*>)");
  // Groups: 1 the slash of a closing tag, 2 the prefix, 3 the name, 4 the attributes, 5 the slash
  // of a self-closing tag.
  static const std::regex child(R"(<(/?)(?:([A-Za-z_][\w.-]*):)?([A-Za-z_][\w.-]*)([^>]*?)(/?)>)");
  static const std::regex own_default(R"re(xmlns\s*=\s*"([^"]*)")re");
  std::string props;
  int next_prefix = 0;
  for (auto block = std::sregex_iterator(body.begin(), body.end(), prop_block);
       block != std::sregex_iterator(); ++block) {
    const std::string inner = (*block)[2].str();
    // Counts the open elements, so that only direct children of the prop are named. In
    // "<a><b/></a><c/>" a is taken at depth 0, b is passed over at depth 1, and c is taken after
    // "</a>" brings the depth back to 0.
    std::size_t depth = 0;
    for (auto tag = std::sregex_iterator(inner.begin(), inner.end(), child);
         tag != std::sregex_iterator(); ++tag) {
      if ((*tag)[1].length() > 0) {
        // The guard keeps a stray closing tag from wrapping the unsigned depth to a huge value,
        // which would hide the properties after it.
        if (depth > 0) --depth;
        continue;
      }
      const bool self_closing = (*tag)[5].length() > 0;
      if (depth == 0) {
        const std::string prefix = (*tag)[2].str();
        const std::string name = (*tag)[3].str();
        std::string uri;
        std::smatch declared;
        const std::string attributes = (*tag)[4].str();
        if (prefix.empty()) {
          // The element's own default namespace goes before the first one declared anywhere in the
          // body.
          if (std::regex_search(attributes, declared, own_default)) {
            uri = declared[1].str();
          } else if (std::regex_search(body, declared, own_default)) {
            uri = declared[1].str();
          }
        } else {
          // Built for each property because the prefix is part of the pattern; the first
          // declaration of that prefix in the document counts.
          const std::regex by_prefix("xmlns:" + prefix + R"re(\s*=\s*"([^"]*)")re");
          if (std::regex_search(body, declared, by_prefix)) uri = declared[1].str();
        }
        // Each property gets a prefix declared on itself, so the answer does not depend on the
        // client's: with xmlns:Z="urn:x", "<Z:a/>" becomes "<P0:a xmlns:P0="urn:x"/>". The number
        // runs on across prop blocks.
        props += fmt::format("        <P{0}:{1} xmlns:P{0}=\"{2}\"/>\n", next_prefix++, name,
                             escape_display_name(uri));
      }
      if (!self_closing) ++depth;
    }
  }
  const std::string document = fmt::format(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<D:multistatus xmlns:D=\"DAV:\">\n"
      "  <D:response>\n"
      "    <D:href>{}</D:href>\n"
      "    <D:propstat>\n"
      "      <D:prop>\n"
      "{}"
      "      </D:prop>\n"
      "      <D:status>HTTP/1.1 200 OK</D:status>\n"
      "    </D:propstat>\n"
      "  </D:response>\n"
      "</D:multistatus>\n",
      percent_encode_href(lock_path(request.url)), props);
  return xml_answer(207, document);
}

}  // namespace vexan::webdav
