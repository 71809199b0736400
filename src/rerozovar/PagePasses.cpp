// The text passes of the page optimizer that belong to the frame: analytics
// code, exclusion, the code pre-pass, URL qualification, the separation
// decision and the final fix-ups. Every pass is one or a fixed number of
// left-to-right scans of the page.

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/FileKinds.h"
#include "app/GlobalThings.h"
#include "rerozovar/BlockProtection.h"
#include "rerozovar/OptimizeModule.h"
#include "rerozovar/attributes/TagAttributes.h"
#include "rerozovar/minify/MaskedText.h"
#include "rerozovar/minify/OptimizeModule.h"
#include "platform/Files.h"
#include "rerozovar/steps/HydratedMarkup.h"
#include "rerozovar/steps/PageStyles.h"
#include "rerozovar/steps/MarkupSteps.h"
#include "settings/ExclusionList.h"
#include "text/LinkPaths.h"
#include "text/Text.h"

namespace trimora::OptimizeModule {

namespace {

constexpr char CR = '\r';

bool isNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == ':' || c == '_';
}

// True when text holds the tag opener `word` (such as "<script") at pos,
// in any letter case, not followed by more of a tag name.
bool tagAt(std::string_view text, std::size_t pos, std::string_view word) {
  if (text.size() - pos < word.size()) return false;
  if (!text::equalsCI(text.substr(pos, word.size()), word)) return false;
  return pos + word.size() == text.size() || !isNameByte(text[pos + word.size()]);
}

// Where a region that starts at `lt` (a "<") and must not be touched ends
// (one past its end), or npos when none starts there. Regions: comments,
// server code (where `server`, asked from the start of the text on, says it
// ends), and the elements in `elements` up to their end tag. An unclosed
// region runs to the end of the text.
std::size_t regionEnd(std::string_view text, std::size_t lt, bool comments,
                      std::initializer_list<std::string_view> elements,
                      minify::ServerCodeEnds& server) {
  auto until = [&](std::string_view close, bool caseFree) {
    const std::size_t e = caseFree ? text::find(text, close, lt + 2)
                                   : text::findBytes(text, close, lt + 2);
    return e == text::npos ? text.size() : e + close.size();
  };
  if (lt + 1 >= text.size()) return text::npos;
  const char next = text[lt + 1];
  if (next == '%') return server.after(lt);
  if (next == '?') {
    // With the line end PHP takes: what follows it is the page's text.
    const std::size_t end = server.after(lt);
    return end + lineEndTakenByPhpAt(text, end);
  }
  if (comments && text.substr(lt, 4) == "<!--") {
    const std::size_t e = attributes::commentEnd(text, lt);
    return e == text::npos ? text.size() : e;
  }
  for (std::string_view el : elements) {
    if (text::lowerAscii(next) == el[1] && tagAt(text, lt, el)) {
      std::string close = "</";
      close.append(el.substr(1));
      return until(close, true);
    }
  }
  return text::npos;
}

bool replaceEvery(std::string& t, std::string_view from, std::string_view to) {
  return text::replaceAllIn(t, from, to);
}
bool replaceEveryByte(std::string& t, std::string_view from, std::string_view to) {
  return text::replaceAllBytesIn(t, from, to);
}

}  // namespace

// ---------------------------------------------------------------- analytics

namespace {

// Where the analytics code goes: before the first body (or head) end tag
// outside comments, server code, scripts and styles; npos when nowhere.
std::size_t analyticsPlace(std::string_view text, bool bodyTag) {
  const std::string_view tag = bodyTag ? "</body>" : "</head>";
  minify::ServerCodeEnds server(text);
  std::size_t pos = 0;
  while ((pos = text.find('<', pos)) != std::string_view::npos) {
    const std::size_t end = regionEnd(text, pos, true, {"<script", "<style"}, server);
    if (end != text::npos) {
      pos = end;
      continue;
    }
    if (text.size() - pos >= tag.size() && text::equalsCI(text.substr(pos, tag.size()), tag))
      return pos;
    ++pos;
  }
  return text::npos;
}

std::string withAnalytics(std::string_view text, std::string_view code, std::size_t pos) {
  std::string out;
  out.reserve(text.size() + code.size() + 2);
  out.append(text.substr(0, pos));
  out.push_back(CR);
  out.append(code);
  out.push_back(CR);
  out.append(text.substr(pos));
  return out;
}

}  // namespace

std::string InsertAnalyticsCode(std::string_view text, std::string_view code, bool bodyTag,
                                bool headTag) {
  if (code.empty() || (!bodyTag && !headTag)) return std::string(text);
  const std::size_t pos = analyticsPlace(text, bodyTag);
  return pos == text::npos ? std::string(text) : withAnalytics(text, code, pos);
}

void InsertAnalyticsCode(PageJob& job) {
  // Only pages of markup take the code; scripts, style sheets and images
  // would be damaged by it.
  if (job.isImage || FileKinds::isScriptOrStyleName(job.PageName)) return;
  const std::string& code = job.settings.getText("AnalyticsCode");
  if (code.empty()) return;
  const bool bodyTag = job.settings.getBool("BodyTag");
  if (!bodyTag && !job.settings.getBool("HeadTag")) return;
  const std::size_t pos = analyticsPlace(job.text, bodyTag);
  if (pos != text::npos) job.text = withAnalytics(job.text, code, pos);
}

// ---------------------------------------------------------------- exclusion

void TestExclusion(PageJob& job) {
  job.noHandling = ExclusionList::excludes(
      job.settings, job.relPath.empty() ? job.PageName : job.relPath,
      ExclusionList::ExcludedFor::Optimizing);
  job.hasFileMarker = !job.isImage && text::containsBytes(job.text, kFileMarker);
  job.handled = !job.noHandling && !job.isImage && !job.hasFileMarker;
}

void KeepHashPinnedCode(PageJob& job) {
  using FileKinds::nameHas;
  const bool code = nameHas(job.PageName, ".js") || nameHas(job.PageName, ".css");
  if (!code) {
    if (pinsInlineCodeByHash(job.untouchedText))
      job.keptNote = "(kept: its security policy pins its scripts by hash)";
    return;
  }
  if (!job.run.hashPinned || !job.ofWebFolder()) return;
  const std::vector<std::string> extensions = job.settings.getList("FileExtensions");
  const auto isPage = [&extensions](std::string_view name) {
    return GlobalThings::ThisFileNameOK(name, extensions) &&
           !FileKinds::isScriptOrStyleName(name) && !FileKinds::isImageName(name);
  };
  if (job.run.hashPinned->pins(job.run.where().canonicalWebFolder, job.relPath, isPage))
    job.keptNote = "(kept: a page checks its integrity hash)";
}

// ---------------------------------------------------------------- pre-pass

namespace {

// The white space at server-code delimiters, evened out in one left-to-right
// pass in place: "<?php" + tab -> "<?php" + return, "<?php" + blank + return
// -> "<?php" + return ("<?php" in any letter case), "%> " + return -> "%>" +
// return. A "?> " before a return keeps its blank: PHP takes a line end
// right after "?>" with it, so the blank is all that parts the code's
// output from the next line's text. No two of these can overlap and none
// writes text another looks for, so one pass makes what the three
// replace-all passes make one after another.
void evenOutDelimiters(std::string& t) {
  const std::size_t n = t.size();
  char* d = t.data();
  auto next = [&](char c, std::size_t from) {
    const void* p = from < n ? std::memchr(d + from, c, n - from) : nullptr;
    return p ? static_cast<std::size_t>(static_cast<const char*>(p) - d) : n;
  };
  auto at = [&](std::size_t i, std::string_view s) {
    return n - i >= s.size() && std::memcmp(d + i, s.data(), s.size()) == 0;
  };
  std::size_t question = next('?', 0);
  std::size_t percent = next('%', 0);
  std::size_t r = 0;  // read position
  std::size_t w = 0;  // write position, never past r
  while (question < n || percent < n) {
    const std::size_t q = std::min(question, percent);
    std::size_t taken = 0;        // bytes read from q on
    std::string_view put;         // what stands there instead
    // Bytes from r on are as read; the one before r ended a match, a tab or
    // a return, so no "<" is lost to the writes behind r.
    if (d[q] == '?' && q > r && d[q - 1] == '<' && n - q >= 5 &&
        text::equalsCI(std::string_view(d + q + 1, 3), "php") &&
        (d[q + 4] == '\t' || at(q + 4, " \r"))) {
      taken = d[q + 4] == '\t' ? 5 : 6;
      put = "?php\r";
    } else if (d[q] == '%' && at(q + 1, "> \r")) {
      taken = 4;
      put = "%>\r";
    }
    if (taken != 0) {
      if (w != r) std::memmove(d + w, d + r, q - r);
      w += q - r;
      std::memcpy(d + w, put.data(), put.size());
      w += put.size();
      r = q + taken;
    }
    const std::size_t from = taken != 0 ? q + taken : q + 1;
    if (question < from) question = next('?', from);
    if (percent < from) percent = next('%', from);
  }
  if (r == 0) return;  // nothing changed
  if (w != r) std::memmove(d + w, d + r, n - r);
  t.resize(w + (n - r));
}

void prepareCode(std::string& t, std::string_view pageName) {
  // Only the white space at server-code delimiters is evened out: that is
  // code whatever stands around it. Nothing else of a page changes here, so
  // no byte of its text, its preformatted parts or its strings is lost or
  // added (a line break put before a script would render as a space).
  evenOutDelimiters(t);
  if (FileKinds::nameHas(pageName, ".js") && text::containsBytes(t, "var\t")) {
    minify::MaskedText code = minify::makeMasked(t, minify::Role::Script, pageName);
    minify::replaceAll(code, "var\t", "var ");
    t = std::move(code.s);
  }
}

}  // namespace

std::string PrepareCode(std::string_view in, std::string_view pageName) {
  std::string t(in);
  prepareCode(t, pageName);
  return t;
}

void PrepareCode(PageJob& job) { prepareCode(job.text, job.PageName); }

// ---------------------------------------------------------------- URLs

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isHostByte(char c) {
  return isAlpha(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// The attributes whose values are URLs.
bool isUrlAttribute(std::string_view name) {
  for (std::string_view a : {"href", "src", "action", "formaction", "background", "cite",
                             "codebase", "data", "longdesc", "usemap", "poster", "manifest",
                             "profile", "lowsrc", "dynsrc", "icon"})
    if (text::equalsCI(name, a)) return true;
  return false;
}

// A scheme, "://" and a host, nothing else; hosts "ssl." and "www." in
// double quotes and "ssl" and "www" in apostrophes stay as written.
bool isBareHost(std::string_view v, char quote) {
  std::size_t p = 0;
  while (p < v.size() && isAlpha(v[p])) ++p;
  if (p == 0 || v.substr(p, 3) != "://") return false;
  const std::string_view host = v.substr(p + 3);
  if (host.empty()) return false;
  for (char c : host)
    if (!isHostByte(c)) return false;
  if (quote == '"') return !text::equalsCI(host, "ssl.") && !text::equalsCI(host, "www.");
  return !text::equalsCI(host, "ssl") && !text::equalsCI(host, "www");
}

}  // namespace

namespace {

// The text with the "/" put in, or empty when no value takes one.
std::string qualified(std::string_view text, std::string_view pageName) {
  // A script or style sheet holds no markup, only code.
  if (FileKinds::isScriptOrStyleName(pageName) && !NeedsSeparation(pageName, text)) return {};
  std::string out;
  std::size_t copied = 0;
  attributes::forEachMarkupTag(text, [&](const attributes::MarkupTag& m) {
    for (const attributes::TagAttribute& a : m.tag.attributes) {
      if (!a.quote || !isUrlAttribute(a.name) || !isBareHost(a.value, a.quote)) continue;
      if (out.empty()) out.reserve(text.size() + 64);
      out.append(text.substr(copied, a.valueEnd - copied));
      out.push_back('/');
      copied = a.valueEnd;
    }
  });
  if (copied != 0) out.append(text.substr(copied));
  return out;
}

}  // namespace

std::string QualifyHostURLs(std::string_view text, std::string_view pageName) {
  std::string out = qualified(text, pageName);
  return out.empty() ? std::string(text) : out;
}

void QualifyHostURLs(PageJob& job) {
  if (!job.settings.getBool("QualifyURLs") || text::contains(job.text, "google")) return;
  job.status("Qualifying URLs");
  if (std::string out = qualified(job.text, job.PageName); !out.empty()) job.text = std::move(out);
}

// ---------------------------------------------------------------- separation

bool NeedsSeparation(std::string_view pageName, std::string_view text) {
  using FileKinds::nameHas;
  if (!FileKinds::isCodeName(pageName)) return true;
  if (nameHas(pageName, ".php")) return false;
  // A script or style sheet is cut only when it is a markup document under a
  // code name: the signs below also turn up inside the strings and template
  // literals of real scripts, whose code the markup steps would then break.
  if (FileKinds::isScriptOrStyleName(pageName)) {
    std::string_view start = text;
    if (start.starts_with(text::kUtf8ByteOrderMark)) start.remove_prefix(text::kUtf8ByteOrderMark.size());
    start = text::ltrim(start);
    if (start.empty() || start.front() != '<') return false;
  }
  if (text::contains(text.substr(0, 3000), "<HTML")) return true;
  return text::contains(text, "</TABLE>\r") || text::contains(text, "</DIV>\r") ||
         text::contains(text, "</SPAN>\r");
}

namespace {

// What the page's style sheets, its own and the ones it links or imports
// inside the web folder (relative to the page, or from the web folder's
// top), say of the white space of its elements.
markup::PageStyles stylesOf(const PageJob& job) {
  markup::PageStyles styles;
  std::vector<std::string> hrefs = markup::linkedStyleSheets(job.text);
  for (std::string_view sheet : markup::inlineStyleSheets(job.text)) {
    markup::addStyleRules(sheet, styles);
    for (std::string& href : markup::styleImports(sheet)) hrefs.push_back(std::move(href));
  }
  std::sort(hrefs.begin(), hrefs.end());
  hrefs.erase(std::unique(hrefs.begin(), hrefs.end()), hrefs.end());
  const RunPlaces& where = job.run.where();
  std::string top = where.webFolderPath;
  if (!top.empty() && top.back() != '/') top.push_back('/');
  // Relative links lead from the page's folder, or from where its base
  // element says; a base on another site takes them all there.
  const std::string pageFolder = job.relPath.substr(0, job.relPath.rfind('/') + 1);
  std::string from = job.ofWebFolder()
                         ? top + pageFolder
                         : job.sourceFile.substr(0, job.sourceFile.rfind('/') + 1);
  if (const std::string href = markup::pageBase(job.text); !href.empty() && job.ofWebFolder()) {
    if (const auto base = links::linkBase(href, pageFolder, job.relPath)) {
      if (base->url) hrefs.clear();
      from = top + base->folder;
    }
  }
  const markup::SheetStyles::Read read = [&](const std::string& p, std::string& css) {
    return where.insideWebFolder(p) && platform::readFile(p, css);
  };
  for (const std::string& href : hrefs) {
    const std::string path = markup::sheetPath(href, from, top);
    if (!path.empty()) styles.add(job.run.sheetStyles->of(path, top, read));
  }
  markup::addInlineEnds(job.text, styles);
  return styles;
}

}  // namespace

void SeparatePage(PageJob& job) {
  job.isSeparated = false;
  // Read with the page's scripts still in it: some tell by their data. No
  // script takes over an XML document (a feed, a site map), even one that
  // carries a rendered page in its entries.
  job.textWork.hydrated = !FileKinds::isScriptOrStyleName(job.PageName) &&
                          !FileKinds::nameHas(job.PageName, ".xml") &&
                          markup::markupIsHydrated(job.text);
  if (!NeedsSeparation(job.PageName, job.text)) return;
  // Read before the styles are cut out of the page.
  job.textWork.styles = stylesOf(job);
  // Separation reports "Analyzing the code" itself.
  job.text = job.blocks.Separation(job.text, job.relPath, job.PageName, job.observer);
  job.isSeparated = true;
}

void RemoveWasteSpaceFromCopy(PageJob& job) {
  if (!job.isSeparated || !job.isCorrupt() || !job.settings.getBool("RemoveSpace") ||
      job.textWork.hydrated)
    return;
  job.status("Removing waste white space", "Removing waste white space - please wait");
  job.untouchedText = markup::removeWasteSpaceFromCopy(job.untouchedText);
}

// ---------------------------------------------------------------- recombination

void RecombinePage(PageJob& job) { job.text = job.blocks.Recombination(job.text); }

namespace {

// Appends seg with "\r \r" -> "\r" and then "\r\r" -> "\r" done as two
// one-pass replacements would do them: the first is read ahead in seg, and
// each return it leaves feeds the second, which holds one back to pair it
// with the next.
void appendCollapsed(std::string& out, std::string_view seg) {
  const std::size_t n = seg.size();
  bool held = false;  // a return of the first pass not yet written
  std::size_t i = 0;
  while (i < n) {
    const void* p = std::memchr(seg.data() + i, CR, n - i);
    const std::size_t r = p ? static_cast<std::size_t>(static_cast<const char*>(p) - seg.data()) : n;
    if (r > i) {
      if (held) out.push_back(CR);
      held = false;
      out.append(seg.substr(i, r - i));
    }
    if (r == n) break;
    i = (r + 2 < n && seg[r + 1] == ' ' && seg[r + 2] == CR) ? r + 3 : r + 1;
    if (held) out.push_back(CR);  // two returns in a row make one
    held = !held;
  }
  if (held) out.push_back(CR);
}

// Blank lines (CR blank CR, CR CR) collapse in the page's own text only:
// preformatted text, text areas, scripts and server code keep theirs.
// One past the element that starts at lt and keeps its white space by
// attribute (xml:space="preserve", a white-space style), or npos. Only the
// bytes up to the next "<" are read for its start tag, so a walk over every
// "<" stays linear.
std::size_t preservedElementEnd(std::string_view t, std::size_t lt,
                                const markup::PageStyles* styles) {
  std::size_t k = lt + 1;
  while (k < t.size() && isNameByte(t[k])) ++k;
  if (k == lt + 1) return text::npos;
  std::size_t gt = k;
  while (gt < t.size() && t[gt] != '>' && t[gt] != '<') ++gt;
  if (gt >= t.size() || t[gt] != '>' || t[gt - 1] == '/') return text::npos;
  const std::string name = text::toLowerAscii(t.substr(lt + 1, k - lt - 1));
  if (!markup::preservesSpace(t, lt, gt + 1) &&
      !(styles && styles->keepSpace.names(name, t.substr(lt, gt + 1 - lt))))
    return text::npos;
  return markup::elementEnd(t, name, gt + 1);
}

// One past the end tag of the element that starts at lt and shows its white
// space by its name (see keepsWhiteSpaceByName), or npos; a plaintext
// element, which nothing ends, and one never closed run to the end.
std::size_t keptSpaceElementEnd(std::string_view t, std::size_t lt) {
  constexpr std::size_t kLongest = 9;  // "plaintext"
  std::size_t k = lt + 1;
  while (k < t.size() && k <= lt + kLongest && markup::isAsciiLetter(t[k])) ++k;
  if (k == lt + 1 || (k < t.size() && isNameByte(t[k]))) return text::npos;
  const std::string name = text::toLowerAscii(t.substr(lt + 1, k - lt - 1));
  if (!markup::keepsWhiteSpaceByName(name)) return text::npos;
  if (name == "plaintext") return t.size();
  const std::size_t close = text::find(t, "</" + name, k);
  return close == text::npos ? t.size() : close + 2 + name.size();
}

// At lt a "<": when it begins a tag, the page text from start up to each
// quoted value of the tag goes to out collapsed and the value as it is,
// start moving past it; returns where the search for the next "<" goes on.
// A value without its closing quote runs to the end of the text, as the
// markup steps read it.
std::size_t copyTagValues(std::string& out, std::string_view t, std::size_t lt,
                          std::size_t& start) {
  const std::size_t n = t.size();
  if (lt + 1 >= n || !markup::isAsciiLetter(t[lt + 1])) return lt + 1;
  char last = '\0';  // the last byte of the tag that is no blank
  for (std::size_t k = lt + 1; k < n; ++k) {
    const char c = t[k];
    if (c == '>') return k + 1;
    if (c == '<') return k;  // what begins there is looked at on its own
    if ((c == '"' || c == '\'') && last == '=') {
      const std::size_t close = t.find(c, k + 1);
      const std::size_t end = close == std::string_view::npos ? n : close + 1;
      appendCollapsed(out, t.substr(start, k - start));
      out.append(t, k, end - k);
      start = end;
      k = end - 1;
      last = c;
      continue;
    }
    if (c != ' ' && c != '\t' && c != CR) last = c;
  }
  return n;
}

std::string collapseBlankLines(std::string t, bool wholeTextIsCode,
                               const markup::PageStyles* styles) {
  if (wholeTextIsCode) return t;
  std::string out;
  out.reserve(t.size());
  std::size_t start = 0;  // start of the page text not yet copied
  std::size_t pos = 0;
  minify::ServerCodeEnds server(t);
  const bool mayPreserve = markup::mayPreserveSpace(t) || (styles && !styles->keepSpace.empty());
  while ((pos = t.find('<', pos)) != std::string_view::npos) {
    std::size_t end = regionEnd(t, pos, false, {"<script"}, server);
    if (end == text::npos) end = keptSpaceElementEnd(t, pos);
    if (end == text::npos && mayPreserve) end = preservedElementEnd(t, pos, styles);
    if (end == text::npos) {
      // A tag's quoted values keep their blank lines: a title shows them,
      // a form sends them.
      pos = copyTagValues(out, t, pos, start);
      continue;
    }
    appendCollapsed(out, std::string_view(t).substr(start, pos - start));
    out.append(t, pos, end - pos);
    start = pos = end;
  }
  appendCollapsed(out, std::string_view(t).substr(start));
  return out;
}

}  // namespace

namespace {

constexpr std::string_view kImplode = "<?php echo implode";
constexpr std::string_view kBumper = "class=\"bumper\">\xC2\xA0</div><div";
constexpr std::string_view kNavLayer = "id=\"nav_layer\"><div style";
constexpr std::array<std::string_view, 8> kJoined = {
    "><OBJECT", "><object", "><PARAM", "><param",
    "></OBJECT>", "></object>", "></PARAM>", "></param>"};

// Which texts the fix-ups look for stand in a page, found in one scan of its
// ">" and "?" bytes (every such text holds one of them), each looked at only
// as far as the bytes beside it allow.
struct FixupScreen {
  bool implode = false, noop = false, joined = false, bumper = false, navLayer = false,
       php8 = false, list = false;
};

bool holdsAt(std::string_view t, std::size_t at, std::size_t back, std::string_view s) {
  return at >= back && t.size() - (at - back) >= s.size() &&
         std::memcmp(t.data() + at - back, s.data(), s.size()) == 0;
}
bool holdsAtCI(std::string_view t, std::size_t at, std::size_t back, std::string_view s) {
  return at >= back && text::startsWithCI(t.substr(at - back), s);
}

void screenAt(std::string_view t, std::size_t i, FixupScreen& f) {
  const char before = i > 0 ? t[i - 1] : '\0';
  if (t[i] == '>') {
    if (text::lowerAscii(before) == 'p')
      f.noop = f.noop || holdsAtCI(t, i, 5, "<noop>") || holdsAtCI(t, i, 6, "</noop>");
    if (before == '"') {
      f.bumper = f.bumper || holdsAt(t, i, 14, kBumper);
      f.navLayer = f.navLayer || holdsAt(t, i, 14, kNavLayer);
    }
    if (!f.joined && i + 2 < t.size() && t[i + 1] == '<') {
      const char c = t[i + 2];
      if (c == 'O' || c == 'o' || c == 'P' || c == 'p' || c == '/')
        for (std::string_view p : kJoined) f.joined = f.joined || holdsAt(t, i, 0, p);
    }
    return;
  }
  // A question mark.
  if (before == '<') f.implode = f.implode || holdsAt(t, i, 1, kImplode);
  if (before == '8') f.php8 = f.php8 || holdsAtCI(t, i, 1, "8?php");
  if (before == '<') f.list = f.list || holdsAtCI(t, i, 3, "TT<?list");
}

FixupScreen screenFixups(std::string_view t) {
  FixupScreen f;
  const char* d = t.data();
  const std::size_t n = t.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time, only the ">" and "?" whose neighbours can be
  // those of a text looked for go on to screenAt: ">" after "op" (in either
  // case) or "r" and a quote, or before "<" with "a" or "b" (in either case)
  // two or three bytes on; "?" after "<" or "8".
  auto load = [&](std::size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at));
  };
  auto is = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  auto isFolded = [](__m128i v, char c) {
    return _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8(c));
  };
  for (; i < n && i < 2; ++i)
    if (d[i] == '>' || d[i] == '?') screenAt(t, i, f);
  for (; i + 20 <= n; i += 16) {
    const __m128i here = load(i);
    const __m128i before = load(i - 1);
    const __m128i twoBefore = load(i - 2);
    const __m128i third = load(i + 3);
    const __m128i fourth = load(i + 4);
    const __m128i joined = _mm_and_si128(
        is(load(i + 1), '<'),
        _mm_or_si128(_mm_or_si128(isFolded(third, 'a'), isFolded(third, 'b')),
                     _mm_or_si128(isFolded(fourth, 'a'), isFolded(fourth, 'b'))));
    const __m128i gt = _mm_and_si128(
        is(here, '>'),
        _mm_or_si128(_mm_or_si128(_mm_and_si128(isFolded(before, 'p'), isFolded(twoBefore, 'o')),
                                  _mm_and_si128(is(before, '"'), is(twoBefore, 'r'))),
                     joined));
    const __m128i qm = _mm_and_si128(is(here, '?'), _mm_or_si128(is(before, '<'), is(before, '8')));
    unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(gt, qm)));
    while (bits != 0) {
      screenAt(t, i + static_cast<std::size_t>(__builtin_ctz(bits)), f);
      bits &= bits - 1;
    }
  }
#endif
  for (; i < n; ++i)
    if (d[i] == '>' || d[i] == '?') screenAt(t, i, f);
  return f;
}

}  // namespace

namespace {

// A step that took text out from between a "?>" and the line end after it
// (a comment, blanks, an empty element) leaves that line end right after
// the closing, where PHP takes it: the lines would print run together. Such
// a line end gets a second one, which PHP prints. The closings are matched
// in order with those of the page as read; a page whose code did not come
// through closing for closing is left as it is.
void keepPrintedLineEnds(std::string& t, std::string_view asRead) {
  if (text::findBytes(asRead, "?>") == text::npos) return;
  const std::vector<std::size_t> was = phpClosings(asRead);
  const std::vector<std::size_t> now = phpClosings(t);
  if (was.size() != now.size()) return;
  std::string out;
  std::size_t copied = 0;
  for (std::size_t k = 0; k < now.size(); ++k) {
    if (lineEndTakenByPhpAt(asRead, was[k]) != 0 || lineEndTakenByPhpAt(t, now[k]) == 0) continue;
    if (out.empty()) out.reserve(t.size() + 16);
    out.append(t, copied, now[k] - copied);
    out.push_back(t[now[k]]);
    copied = now[k];
  }
  if (copied == 0) return;
  out.append(t, copied);
  t = std::move(out);
}

}  // namespace

// The passes one after another, each skipped when the screen says its text is
// absent. The screen is taken again after a pass that could make one of the
// texts (the implode fix, the NOOP tags, PHP comment lines); the others cannot
// make or break any text a later pass looks for: blank-line collapsing, the
// leading return and the line-end change only take returns, blanks between
// returns, and line feeds, which none of those texts holds; the joined-tag
// returns and the two blanks go where no later text can begin or end.
std::string FinalFixups(std::string t, std::string_view name, const FinalFixupOptions& o) {
  using FileKinds::nameHas;
  FixupScreen f = screenFixups(t);
  if (f.implode && replaceEveryByte(t, " \r?>", " ?>"))
    f = screenFixups(t);
  if (f.noop) {
    replaceEvery(t, "<NOOP>", "");
    replaceEvery(t, "</NOOP>", "");
    f = screenFixups(t);
  }
  const bool scriptPage = !o.separated && (nameHas(name, ".js") || nameHas(name, ".vbs"));
  if (!o.hydrated &&
      (text::findBytes(t, "\r\r") != text::npos || text::findBytes(t, "\r \r") != text::npos))
    t = collapseBlankLines(std::move(t), scriptPage, o.styles);
  if (!t.empty() && t.front() == CR) t.erase(0, 1);
  if (nameHas(name, ".php") && o.removeCommentsJS && RemoveEmptyHashCommentPairs(t, name))
    f = screenFixups(t);
  if (o.hydrated) f.joined = f.bumper = f.navLayer = false;
  if (f.joined && !nameHas(name, ".js") && !nameHas(name, ".vbs") && !nameHas(name, ".asp") &&
      !nameHas(name, ".php")) {
    for (std::string_view p : kJoined) {
      std::string to = ">\r";
      to.append(p.substr(1));
      replaceEveryByte(t, p, to);
    }
  }
  if (f.bumper)
    if (const std::size_t at = text::findBytes(t, kBumper); at != text::npos)
      t.insert(at + 23, 1, ' ');
  if (f.navLayer)
    if (const std::size_t at = text::findBytes(t, kNavLayer); at != text::npos)
      t.insert(at + 15, 1, ' ');
  if (!o.asRead.empty()) keepPrintedLineEnds(t, o.asRead);
  if (o.windowsLineEnds)
    t = text::normalizeLineEnds(t, "\r\n");
  else if (o.unixLineEnds)
    text::normalizeLineEndsInPlace(t, '\n');
  if (f.php8) replaceEvery(t, "8?php", "<?php");
  if (f.list) replaceEvery(t, "TT<?list", "TT8?list");
  return t;
}

void ApplyFinalFixups(PageJob& job) {
  const FinalFixupOptions o{job.isSeparated, job.windowsLineEnds, job.unixLineEnds,
                            job.settings.getBool("RemoveCommentsJS"),
                            &job.textWork.styles, job.textWork.hydrated, job.untouchedText};
  job.text = FinalFixups(std::move(job.text), job.PageName, o);
  job.lengthAfter = static_cast<long long>(job.text.size());
}

// ---------------------------------------------------------------- character set

bool DeclaresMacCode(std::string_view text) {
  const std::size_t at = text::find(text, "charset=");
  if (at == text::npos) return false;
  const std::string_view window = text.substr(at, 30);
  for (std::string_view token : {"macintosh", "us-ascii", "iso-8859", "IBM-850", "windows-1252"})
    if (text::contains(window, token)) return true;
  return false;
}

}  // namespace trimora::OptimizeModule
