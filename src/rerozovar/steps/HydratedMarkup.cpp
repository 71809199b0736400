#include "rerozovar/steps/HydratedMarkup.h"

#include <array>
#include <string_view>

#include "rerozovar/steps/MarkupScan.h"
#include "text/Text.h"

namespace trimora::markup {

namespace {

using text::npos;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLowerAlnum(char c) { return (c >= 'a' && c <= 'z') || isDigit(c); }

// What stands between "<!--" and "-->" of a comment of 7 bytes or more.
std::string_view bodyOf(std::string_view comment) { return comment.substr(4, comment.size() - 7); }

// The markers frameworks write as they render on the server, as written:
// React's and Solid's placeholders and boundaries ("$", "/$", "$?", "$!",
// "/", "&", "F!"), React's blank between two texts, Vue's and Svelte's
// fragments ("[", "]"), Vue's teleports, Astro's end of an island, Solid's
// end of its hydration script, and those that begin with a word of their
// own: Lit's parts and nodes, Qwik's virtual nodes and texts, the islands
// of Fresh.
constexpr std::array<std::string_view, 23> kMarkers = {
    "[", "]", "$", "/$", "$?", "$!", "/", " ", "&", "/&", "F", "F!", "?", "xs", "v-if",
    "teleport start", "teleport end", "teleport start anchor", "teleport anchor", "astro:end",
    "/qv", "lit-part", "/lit-part"};
constexpr std::array<std::string_view, 7> kMarkerStarts = {"lit-part ", "lit-node ", "?lit$", "qv ",
                                                           "t=", "frsh-", "/frsh-"};

bool isMarker(std::string_view body) {
  for (std::string_view m : kMarkers)
    if (body == m) return true;
  for (std::string_view m : kMarkerStarts)
    if (body.starts_with(m)) return true;
  // Svelte's branch of a condition: "[0", "[-1".
  if (body.size() >= 2 && body[0] == '[') {
    std::size_t i = body[1] == '-' ? 2 : 1;
    if (i == body.size()) return false;
    while (i < body.size() && isDigit(body[i])) ++i;
    return i == body.size();
  }
  return false;
}

// Nothing a reader would read: no letter, no digit, no byte of a letter of
// another script.
bool holdsNoWord(std::string_view body) {
  for (const char b : body)
    if (isAsciiLetter(b) || isDigit(b) || static_cast<unsigned char>(b) >= 0x80) return false;
  return true;
}

// A hash a framework names a part of the page by, as Svelte names the
// head it fills in ("1uha8ag"): small letters and digits, both, in one
// word of a few of them.
bool isHash(std::string_view body) {
  if (body.size() < 4 || body.size() > 16) return false;
  bool letter = false, digit = false;
  for (const char b : body) {
    if (!isLowerAlnum(b)) return false;
    (isDigit(b) ? digit : letter) = true;
  }
  return letter && digit;
}

// A containerless binding of a client-side view library: "<!-- ko if: x -->"
// opens a stretch of markup that the script shows, hides or repeats, and
// "<!-- /ko -->" closes it. Taking either away shows the stretch as it
// stands or leaves a binding without its end, so the pair stays.
bool isBinding(std::string_view body) {
  std::size_t i = 0;
  while (i < body.size() && isSpaceByte(body[i])) ++i;
  body.remove_prefix(i);
  const bool closing = body.starts_with("/ko");
  if (!closing && !body.starts_with("ko")) return false;
  body.remove_prefix(closing ? 3 : 2);
  if (!closing) return body.empty() || isSpaceByte(body.front());
  for (const char b : body)
    if (!isSpaceByte(b)) return false;
  return true;
}

// Whether `fits` holds for an occurrence of `anchor` in `page`, the
// occurrences taken left to right.
template <class Fits>
bool anyOccurrence(std::string_view page, std::string_view anchor, Fits fits) {
  for (std::size_t at = text::findBytes(page, anchor); at != npos;
       at = text::findBytes(page, anchor, at + 1))
    if (fits(at)) return true;
  return false;
}

// The attributes a framework renders its markup with (after "data-"), the
// data it hands its script, and the ids of the root elements it renders
// into, as written.
constexpr std::array<std::string_view, 5> kDataAttributes = {"server-rendered", "reactroot", "hk=",
                                                             "sveltekit-", "svelte-h"};
constexpr std::array<std::string_view, 6> kHandedData = {"__NEXT_DATA__", "__next_f", "__NUXT",
                                                         "__remixContext", "__reactRouterContext",
                                                         "__sveltekit_"};
constexpr std::array<std::string_view, 4> kRootIds = {"__docusaurus", "___gatsby", "__next",
                                                      "__nuxt"};

// id="name", id='name' or id=name before `at`, and the value ends after it.
bool isRootId(std::string_view page, std::size_t at, std::string_view name) {
  std::size_t b = at;
  const bool quoted = b > 0 && (page[b - 1] == '"' || page[b - 1] == '\'');
  if (quoted) --b;
  if (b < 3 || page.compare(b - 3, 3, "id=") != 0) return false;
  const std::size_t e = at + name.size();
  if (e >= page.size()) return false;
  const char after = page[e];
  return quoted ? after == page[b] : (isSpaceByte(after) || after == '>');
}

}  // namespace

bool scriptReadsComment(std::string_view comment) {
  if (comment.size() < 7) return false;
  const std::string_view body = bodyOf(comment);
  return isMarker(body) || holdsNoWord(body) || isHash(body) || isBinding(body);
}

bool markupIsHydrated(std::string_view page) {
  // A marker comment; an empty one alone is no sign, people write those.
  for (std::size_t at = text::findBytes(page, "<!--"); at != npos;) {
    // As the markup is read: "<!-->" is a whole comment.
    const std::size_t end = text::findBytes(page, "-->", at + 2);
    if (end == npos) break;
    const std::string_view body = end < at + 4 ? "" : page.substr(at + 4, end - at - 4);
    if (!body.empty() && isMarker(body)) return true;
    at = text::findBytes(page, "<!--", end + 3);
  }
  const auto startsAt = [&](std::size_t at, std::string_view s) {
    return page.compare(at, s.size(), s) == 0;
  };
  if (anyOccurrence(page, "data-", [&](std::size_t at) {
        for (std::string_view a : kDataAttributes)
          if (startsAt(at + 5, a)) return true;
        // Vue's scoped styles mark the elements of its components.
        return startsAt(at, "data-v-") && at > 0 && isSpaceByte(page[at - 1]);
      }))
    return true;
  if (anyOccurrence(page, "__", [&](std::size_t at) {
        for (std::string_view d : kHandedData)
          if (startsAt(at, d)) return true;
        for (std::string_view r : kRootIds)
          if (startsAt(at, r) && isRootId(page, at, r)) return true;
        return false;
      }))
    return true;
  for (std::string_view sign : {"q:container", "ng-version=", "_$HY", "<astro-island"})
    if (text::containsBytes(page, sign)) return true;
  return false;
}

}  // namespace trimora::markup
