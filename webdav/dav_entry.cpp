/*
 * Builds the XML multistatus answer that describes folders and songs to WebDAV clients.
 * dav_entry_dir and dav_entry_song fill in an entry with its date and entity tag;
 * render_multistatus then renders the entries through render_dav_response. Entries carry their
 * href and display name unescaped, and escaping happens at rendering, so text escaped earlier
 * would be escaped twice. Dates come from a single clock reading shared by the whole process.
 */
#include "webdav/dav_entry.h"

#include <chrono>
#include <mutex>

#include <fmt/format.h>

#include "webdav/dav_path.h"

namespace vexan::webdav {
namespace {

// '/' counts as unreserved here so that the separators of a path survive the encoding.
bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '/' || c == '_' || c == '~';
}

}  // namespace

// Works byte by byte: a space becomes %20 and a three-byte UTF-8 character three escapes.
// kNameSlash stands for a slash inside a name and becomes %2F, which keeps it apart from a path
// separator.
std::string percent_encode_href(std::string_view href) {
  std::string out;
  out.reserve(href.size());
  for (const char c : href) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_unreserved(byte)) {
      out.push_back(c);
    } else if (c == kNameSlash) {
      out += "%2F";
    } else {
      out += fmt::format("%{:02X}", byte);
    }
  }
  return out;
}

// Shows kNameSlash as a plain slash, unlike the href. Quotes are left as they are, so the result
// suits element text but not an attribute value.
std::string escape_display_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case kNameSlash:
        out.push_back('/');
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

namespace {

bool is_leap_year(std::uint64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The clock is read on the first call and that value is repeated afterwards, so an entry's
// modification date does not move between listings. A clock set before 1970 gives 0.
std::uint64_t fixed_time_seconds() {
  static std::once_flag once;
  static std::uint64_t seconds = 0;
  std::call_once(once, [] {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
    seconds = whole < 0 ? 0 : static_cast<std::uint64_t>(whole);
  });
  return seconds;
}

}  // namespace

std::uint64_t dav_path_hash(std::string_view href) {
  std::uint64_t h = 14695981039346656037ull;
  // Unsigned arithmetic wraps modulo 2^64 by definition. The cast keeps bytes above 127 from being
  // added as negative numbers where char is signed.
  for (const char c : href) h = h * 1099511628211ull + static_cast<unsigned char>(c);
  return h;
}

std::string format_http_date(std::uint64_t unix_seconds) {
  static constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::uint64_t days = unix_seconds / 86400;
  const std::uint64_t time_of_day = unix_seconds % 86400;
  // Day 0, 1 January 1970, was a Thursday, which is index 4.
  const std::uint64_t weekday = (days + 4) % 7;
  std::uint64_t year = 1970;
  // Takes off whole years, then whole months, leaving a zero-based day of the month. For 951782400
  // seconds, days is 11016; the years to 2000 leave 59, January leaves 28, and 28 is less than
  // February's 29, so the result is 29 Feb 2000.
  while (days >= (is_leap_year(year) ? 366u : 365u)) {
    days -= is_leap_year(year) ? 366 : 365;
    ++year;
  }
  const int month_days[] = {31, is_leap_year(year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30,
                            31};
  int month = 0;
  while (days >= static_cast<std::uint64_t>(month_days[month])) {
    days -= month_days[month];
    ++month;
  }
  return fmt::format("{}, {:02} {} {} {:02}:{:02}:{:02} GMT", kWeekdays[weekday], days + 1,
                     kMonths[month], year, time_of_day / 3600, time_of_day / 60 % 60,
                     time_of_day % 60);
}

std::string http_date() {
  return format_http_date(fixed_time_seconds());
}

DavEntry dav_entry_dir(std::string href, std::string display_name) {
  // Must come before href is moved from below. The tag depends on the path alone, so it stays the
  // same when the folder's contents change.
  std::string etag = fmt::format("\"dir-{}\"", dav_path_hash(href));
  return DavEntry{
      std::move(href), std::move(display_name), "", http_date(), std::move(etag), 0, true};
}

// Listings and the PUT conditions both take their tags from here, so a tag that a client read from
// a listing can match later. The quotes are part of the tag.
std::string song_etag(std::uint32_t file_no, std::uint64_t size) {
  return fmt::format("\"file-{}-{}\"", file_no, size);
}

DavEntry dav_entry_song(std::string href, std::string display_name, std::uint64_t size,
                        std::uint32_t file_no) {
  return DavEntry{std::move(href),
                  std::move(display_name),
                  "audio/mpeg",
                  http_date(),
                  song_etag(file_no, size),
                  size,
                  false};
}

// Only href and display name are escaped; the content type, date and tag go in as they are and
// must already be valid XML text.
std::string render_dav_response(const DavEntry& entry) {
  std::string out;
  out += "  <D:response>\n";
  out += fmt::format("    <D:href>{}</D:href>\n", percent_encode_href(entry.href));
  out += "    <D:propstat>\n";
  out += "      <D:prop>\n";
  out += fmt::format("        <D:resourcetype>{}</D:resourcetype>\n",
                     entry.is_collection ? "<D:collection/>" : "");
  out += fmt::format("        <D:displayname>{}</D:displayname>\n",
                     escape_display_name(entry.display_name));
  // A folder has no length, and a line of blanks takes the element's place.
  out += entry.is_collection ? std::string("        \n")
                             : fmt::format("        <D:getcontentlength>{}</D:getcontentlength>\n",
                                           entry.content_length);
  out += entry.content_type.empty()
             ? std::string("        \n")
             : fmt::format("        <D:getcontenttype>{}</D:getcontenttype>\n", entry.content_type);
  out += fmt::format("        <D:getlastmodified>{}</D:getlastmodified>\n", entry.last_modified);
  out += fmt::format("        <D:getetag>{}</D:getetag>\n", entry.etag);
  out += "      </D:prop>\n";
  out += "      <D:status>HTTP/1.1 200 OK</D:status>\n";
  out += "    </D:propstat>\n";
  out += "  </D:response>\n";
  return out;
}

// The entry itself comes first; with self_only set, `children` is ignored.
std::string render_multistatus(const DavEntry& self_entry, std::span<const DavEntry> children,
                               bool self_only) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<D:multistatus xmlns:D=\"DAV:\">\n";
  out += render_dav_response(self_entry);
  if (!self_only) {
    for (const DavEntry& child : children) out += render_dav_response(child);
  }
  out += "</D:multistatus>\n";
  return out;
}

std::string strip_device_prefix(std::string_view name) {
  if (name.starts_with(kDevicePathPrefix)) name.remove_prefix(kDevicePathPrefix.size());
  return std::string(name);
}

// The device prefix is removed first, so that name_in_path works on the bare name.
std::string song_path_name(std::string_view name) {
  return name_in_path(strip_device_prefix(name));
}

}  // namespace vexan::webdav
