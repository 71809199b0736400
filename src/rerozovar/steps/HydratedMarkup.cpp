#include "rerozovar/steps/HydratedMarkup.h"

#include <array>
#include <string_view>

#include "rerozovar/attributes/TagAttributes.h"
#include "rerozovar/steps/MarkupScan.h"
#include "text/Text.h"

namespace trimora::markup {

namespace {

using text::npos;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The markers frameworks write as they render on the server, as written:
// React's and Solid's placeholders and boundaries ("$", "/$", "$?", "$!",
// "/", "&", "F!"), Preact's lazily loaded parts ("$s", "/$s"), Vue's and
// Svelte's fragments ("[", "]"), Vue's teleports, Astro's end of an
// island, Solid's end of its hydration script, and those that begin with a
// word of their own: Lit's parts and nodes, Qwik's virtual nodes and
// texts, the islands of Fresh (of either form). React's blank between two
// texts (" ") is told by where it stands (see markupIsHydrated).
constexpr std::array<std::string_view, 24> kMarkers = {
    "[", "]", "$", "/$", "$?", "$!", "/", "&", "/&", "F", "F!", "?", "xs", "v-if", "$s", "/$s",
    "teleport start", "teleport end", "teleport start anchor", "teleport anchor", "astro:end",
    "/qv", "lit-part", "/lit-part"};
constexpr std::array<std::string_view, 9> kMarkerStarts = {
    "lit-part ", "lit-node ", "?lit$", "qv ", "t=", "frsh-", "/frsh-", "frsh:", "/frsh:"};

// The walker of a page's inline script collects the comments that begin
// with its prefix, a name and a render id ("M_"), followed by the kind of
// the marker ("M_*5 a", "M_|5 c", "M_[").
bool isWalkerMarker(std::string_view body) {
  return body.size() > 2 && body.starts_with("M_") && !isAsciiLetter(body[2]) && !isDigit(body[2]);
}

bool isMarker(std::string_view body) {
  for (std::string_view m : kMarkers)
    if (body == m) return true;
  for (std::string_view m : kMarkerStarts)
    if (body.starts_with(m)) return true;
  if (isWalkerMarker(body)) return true;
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

// One token without a blank ("$s", "r.1", "t.1.1.1.0", "/frsh:island",
// "1uha8ag"): what a program writes for itself to find, not a note for
// people, who write words apart. An editor's marks begin with "#"
// ("#EndLibraryItem"): those go with the "#" comments when asked for.
bool isToken(std::string_view body) {
  if (body.empty() || body.front() == '#') return false;
  for (const char b : body)
    if (isSpaceByte(b)) return false;
  return true;
}

// A binding that a client-side script reads from a comment:
// "<!-- ko if: x -->" opens a stretch of markup that a view library shows,
// hides or repeats, and "<!-- /ko -->" closes it (taking either away shows
// the stretch as it stands, or leaves a binding without its end);
// "<!-- directive: name value -->" applies a directive of a component
// library to the place where it stands.
bool isBinding(std::string_view body) {
  std::size_t i = 0;
  while (i < body.size() && isSpaceByte(body[i])) ++i;
  body.remove_prefix(i);
  if (body.starts_with("directive:")) return true;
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

// The attributes a framework renders its markup with, by name; those
// ending in "-" begin a family of names.
constexpr std::array<std::string_view, 11> kAttributes = {
    "data-server-rendered", "data-reactroot", "data-hk", "data-sveltekit-", "data-svelte-h",
    "data-v-", "ng-version", "q:container", "data-stencil-build", "s-id", "c-id"};
// The data a framework hands its script, and the ids of the root elements
// it renders into, as written.
constexpr std::array<std::string_view, 6> kHandedData = {"__NEXT_DATA__", "__next_f", "__NUXT",
                                                         "__remixContext", "__reactRouterContext",
                                                         "__sveltekit_"};
constexpr std::array<std::string_view, 4> kRootIds = {"__docusaurus", "___gatsby", "__next",
                                                      "__nuxt"};

// The attribute `name` stands at `at` as the name of an attribute: a blank
// before it, and after it its value, the next attribute or the tag's end
// (any further name byte, for a family).
bool isAttributeName(std::string_view page, std::size_t at, std::string_view name) {
  if (at == 0 || !isSpaceByte(page[at - 1])) return false;
  const std::size_t e = at + name.size();
  if (name.ends_with('-')) return e < page.size() && !isSpaceByte(page[e]) && page[e] != '=';
  if (e >= page.size()) return false;
  const char after = page[e];
  return after == '=' || after == '>' || after == '/' || isSpaceByte(after);
}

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

// The start tag in which id="root" or id="app" ends at `end` (one past
// the name) holds rendered markup: a start tag follows it at once, with no
// white space between, as a renderer writes it and people do not. Only a
// tag's length around `end` is read.
bool holdsRenderedMarkup(std::string_view page, std::size_t end) {
  constexpr std::size_t kReach = 1024;
  const std::size_t from = end > kReach ? end - kReach : 0;
  const std::string_view before = page.substr(from, end - from);
  const std::size_t lt = before.rfind('<');
  if (lt == npos || before.find('>', lt) != npos) return false;  // not inside a tag
  const std::string_view after = page.substr(end, kReach);
  const std::size_t gt = after.find('>');
  return gt != npos && gt + 2 < after.size() && after[gt + 1] == '<' &&
         isAsciiLetter(after[gt + 2]);
}

// A script loaded from a file or as a module: the code that takes a
// rendered root over comes so. Only the page's markup is read, each tag
// once: what only looks like a script tag in a comment, in server code or
// in a script's text loads nothing.
bool loadsScript(std::string_view page) {
  bool loads = false;
  attributes::forEachMarkupTag(page, [&](const attributes::MarkupTag& m) {
    if (loads || !text::equalsCI(m.name, "script")) return;
    const attributes::TagAttribute* src = m.tag.find("src");
    const attributes::TagAttribute* type = m.tag.find("type");
    loads = (src && !src->value.empty()) || (type && text::equalsCI(type->value, "module"));
  });
  return loads;
}

// A comment's body is React's blank between two texts: a text ends just
// before the comment and another begins just after it.
bool isBlankBetweenTexts(std::string_view page, std::size_t begin, std::size_t end,
                         std::string_view body) {
  return body == " " && begin > 0 && end < page.size() && page[begin - 1] != '>' &&
         page[end] != '<';
}

}  // namespace

bool scriptReadsComment(std::string_view comment) {
  if (comment.size() < 7 || !attributes::isClosedComment(comment)) return false;
  const std::string_view body = attributes::commentBody(comment);
  return isToken(body) || holdsNoWord(body) || isMarker(body) || isBinding(body);
}

bool markupIsHydrated(std::string_view page) {
  // A marker comment; an empty one alone is no sign, people write those.
  for (std::size_t at = text::findBytes(page, "<!--"); at != npos;) {
    const std::size_t end = attributes::commentEnd(page, at);
    if (end == npos) break;
    const std::string_view body = attributes::commentBody(page.substr(at, end - at));
    if (!body.empty() && (isMarker(body) || isBlankBetweenTexts(page, at, end, body)))
      return true;
    at = text::findBytes(page, "<!--", end);
  }
  for (std::string_view a : kAttributes)
    if (anyOccurrence(page, a, [&](std::size_t at) { return isAttributeName(page, at, a); }))
      return true;
  const auto startsAt = [&](std::size_t at, std::string_view s) {
    return page.compare(at, s.size(), s) == 0;
  };
  if (anyOccurrence(page, "__", [&](std::size_t at) {
        for (std::string_view d : kHandedData)
          if (startsAt(at, d)) return true;
        for (std::string_view r : kRootIds)
          if (startsAt(at, r) && isRootId(page, at, r)) return true;
        return false;
      }))
    return true;
  if (text::containsBytes(page, "_$HY") || text::containsBytes(page, "<astro-island")) return true;
  // A root rendered on the server into which a script is loaded, with no
  // framework's sign of its own (a page rendered to a string by React).
  // A page has one root: a few of its ids are looked at closely.
  int looked = 0;
  for (std::string_view root : {"root", "app"})
    if (anyOccurrence(page, root, [&](std::size_t at) {
          return isRootId(page, at, root) && ++looked <= 8 &&
                 holdsRenderedMarkup(page, at + root.size());
        }))
      return loadsScript(page);
  return false;
}

}  // namespace trimora::markup
