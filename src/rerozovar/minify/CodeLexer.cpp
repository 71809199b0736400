#include "rerozovar/minify/CodeLexer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include "app/FileKinds.h"
#include "rerozovar/minify/LexerCore.h"
#include "rerozovar/minify/MinifySupport.h"
#include "text/Text.h"

namespace trimora::minify {

namespace lex {

std::size_t Lexer::lang(Lang l, std::size_t i, std::size_t end, std::string_view stop) {
  switch (l) {
    case Lang::JS: return js(i, end, false, stop);
    case Lang::VBS: return vbs(i, end, stop);
    case Lang::PHP: return php(i, end, stop);
    case Lang::CSS: return css(i, end);
  }
  return end;
}

// Markup with server code between opener and closer: only the code is lexed.
void Lexer::regions(Lang l, std::size_t i, std::size_t end, std::string_view opener,
             std::string_view closer) {
  while (i < end && ok_) {
    std::size_t p = s_.find(opener, i);
    if (p == std::string_view::npos || p >= end) {
      fill(i, end, kInert);
      return;
    }
    fill(i, p + opener.size(), kInert);
    std::size_t q = lang(l, p + opener.size(), end, closer);
    if (q >= end) return;
    std::size_t qe = std::min(end, q + closer.size());
    fill(q, qe, kInert);
    i = qe;
  }
}

}  // namespace lex

namespace {

using lex::isLineEnd;
using lex::Lexer;

struct Plan {
  Plan(Lang l = Lang::JS, bool r = false, std::string_view o = {}, std::string_view c = {},
       bool m = false)
      : lang(l), regions(r), opener(o), closer(c), bareIsMarkup(m) {}
  Lang lang;
  bool regions;  // markup around <? ?> or <% %>
  std::string_view opener, closer;
  // A text of regions that holds no opener is all markup; otherwise it is
  // all code.
  bool bareIsMarkup;
};

Plan planForPage(std::string_view text, Role role, std::string_view pageName) {
  // The comment remover and the server minifier get the whole text of a
  // PHP or ASP page, which sends every byte outside its delimiters as it
  // stands: markup, whether or not the page holds code at all. (The others
  // get a page's script or style blocks. Lasso code also stands outside
  // the delimiters, in brackets.)
  const bool wholePage = role == Role::Server || role == Role::Any;
  auto asp = [&] {
    Plan p{text::contains(text, "jscript") || text::contains(text, "javascript") ? Lang::JS
                                                                                 : Lang::VBS,
           true, "<%", "%>", wholePage};
    return p;
  };
  using FileKinds::nameHas;
  if (nameHas(pageName, ".css")) return {Lang::CSS};
  if (nameHas(pageName, ".vbs")) return {Lang::VBS};
  if (nameHas(pageName, ".js")) return {Lang::JS};
  if (nameHas(pageName, ".php")) return {Lang::PHP, true, "<?", "?>", wholePage};
  if (nameHas(pageName, ".las")) return {Lang::PHP, true, "<?", "?>"};
  if (nameHas(pageName, ".asp")) return asp();
  switch (role) {
    case Role::Style: return {Lang::CSS};
    case Role::Server: return {Lang::PHP, true, "<?", "?>"};
    default: return {Lang::JS};
  }
}

bool isTagSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Past server code that opens at i ("<?" or "<%") within a start tag, up to
// its closer; i itself when none opens there.
std::size_t pastServerCode(std::string_view s, std::size_t i, std::size_t limit) {
  if (i + 1 >= limit || s[i] != '<' || (s[i + 1] != '?' && s[i + 1] != '%')) return i;
  const std::size_t e = s.find(s[i + 1] == '?' ? "?>" : "%>", i + 2);
  return e == std::string_view::npos || e + 2 > limit ? limit : e + 2;
}

// The attributes of a start tag read from `from` (just after its name) as
// a browser reads them, server code in them taken whole: visit(name, value)
// for each. Returns the position of the ">" that ends the tag, or npos when
// none comes before limit.
template <typename Visit>
std::size_t readAttributes(std::string_view s, std::size_t from, std::size_t limit,
                           Visit&& visit) {
  auto skipSpace = [&](std::size_t k) {
    while (k < limit && isTagSpace(s[k])) ++k;
    return k;
  };
  std::size_t i = from;
  while (i < limit) {
    const char c = s[i];
    // Blanks, "/" and the protection's marks stand between attributes.
    if (isTagSpace(c) || c == '/' || static_cast<unsigned char>(c) < 32) {
      ++i;
      continue;
    }
    if (c == '>') return i;
    if (const std::size_t past = pastServerCode(s, i, limit); past != i) {
      i = past;
      continue;
    }
    const std::size_t nameAt = i;
    while (i < limit && !isTagSpace(s[i]) && s[i] != '=' && s[i] != '>') ++i;
    const std::string_view name = s.substr(nameAt, i - nameAt);
    std::string_view value;
    if (std::size_t k = skipSpace(i); k < limit && s[k] == '=') {
      k = skipSpace(k + 1);
      const std::size_t valueAt = k < limit && (s[k] == '"' || s[k] == '\'') ? k + 1 : k;
      const char quote = valueAt > k ? s[k] : '\0';
      k = valueAt;
      while (k < limit && (quote ? s[k] != quote : !isTagSpace(s[k]) && s[k] != '>')) {
        const std::size_t past = pastServerCode(s, k, limit);
        k = past != k ? past : k + 1;
      }
      if (quote && k >= limit) return std::string_view::npos;
      value = s.substr(valueAt, k - valueAt);
      i = quote ? k + 1 : k;
    }
    visit(name, value);
  }
  return std::string_view::npos;
}

std::string asciiLower(std::string_view v) {
  std::string out(v);
  for (char& c : out) c = text::lowerAscii(c);
  return out;
}

ScriptContent contentOfType(std::string_view type) {
  const std::string essence = asciiLower(text::trim(type.substr(0, type.find(';'))));
  static constexpr std::string_view kJavaScript[] = {
      "module", "text/javascript", "application/javascript", "application/ecmascript",
      "application/x-javascript", "application/x-ecmascript", "text/ecmascript",
      "text/x-javascript", "text/x-ecmascript", "text/jscript", "text/livescript",
      "text/javascript1.0", "text/javascript1.1", "text/javascript1.2", "text/javascript1.3",
      "text/javascript1.4", "text/javascript1.5"};
  for (std::string_view js : kJavaScript)
    if (essence == js) return ScriptContent::JavaScript;
  if (essence == "text/vbscript" || essence == "text/vbs") return ScriptContent::VBScript;
  return ScriptContent::Other;
}

ScriptContent contentOfLanguage(std::string_view language) {
  const std::string l = asciiLower(text::trim(language));
  for (std::string_view js : {"javascript", "jscript", "ecmascript", "livescript"})
    if (l.starts_with(js)) return ScriptContent::JavaScript;
  if (l == "vbscript" || l == "vbs") return ScriptContent::VBScript;
  if (l == "php") return ScriptContent::Php;
  return ScriptContent::Other;
}

// The content of an element by the start tag read from `from` (just after
// its name); nullopt when the tag has no ">" before limit. gt: where its
// ">" stands.
std::optional<ScriptContent> elementContent(std::string_view s, std::size_t from,
                                            std::size_t limit, std::size_t& gt) {
  std::optional<std::string_view> type, language;
  gt = readAttributes(s, from, limit, [&](std::string_view name, std::string_view value) {
    if (!type && text::equalsCI(name, "type")) type = value;
    if (!language && text::equalsCI(name, "language")) language = value;
  });
  if (gt == std::string_view::npos) return std::nullopt;
  if (type && !text::trim(*type).empty()) return contentOfType(*type);
  if (language && !text::trim(*language).empty()) return contentOfLanguage(*language);
  return ScriptContent::JavaScript;
}

}  // namespace

ScriptContent scriptContent(std::string_view startTag) {
  std::size_t j = 0;
  while (j < startTag.size() && std::isalpha(static_cast<unsigned char>(startTag[j]))) ++j;
  std::size_t gt = 0;
  return elementContent(startTag, j, startTag.size(), gt).value_or(ScriptContent::JavaScript);
}

std::size_t markerLengthAt(std::string_view t, std::size_t pos) {
  static constexpr std::string_view kLead = "<^7@q3";
  if (t.substr(pos, kLead.size()) != kLead) return 0;
  std::size_t i = pos + kLead.size();
  for (int k = 0; k < 6; ++k, ++i)
    if (i >= t.size() || t[i] < 'a' || t[i] > 'z') return 0;
  if (i < t.size() && t[i] == '\x06') ++i;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  return i - pos;
}

std::size_t ServerCodeEnds::after(std::size_t lt) {
  const std::string_view s = text_;
  const bool php = s.compare(lt, 2, "<?") == 0;
  const std::string_view closer = php ? "?>" : "%>";
  std::size_t end = std::string_view::npos;
  if (php && readable_) {
    Lexer lx(s);
    end = lx.php(lt + 2, s.size(), closer);
    readable_ = lx.ok();
  }
  if (!php || !readable_) end = s.find(closer, lt + 2);
  return end == std::string_view::npos || end >= s.size() ? s.size() : end + closer.size();
}

Lexed lexCode(std::string_view s, Role role, std::string_view pageName) {
  Lexed out;
  out.mask.assign(s.size(), kCode);
  Lexer lx(s, out);
  // A template page that no other engine reads first (not "node.tpl.php").
  lx.keepBlankAfterBrace(text::equalsCI(FileKinds::lastExtension(pageName), "tpl"));
  const Plan pagePlan = planForPage(s, role, pageName);
  // Whether ASP blocks hold JScript: a search of the whole text, so made
  // only when a block asks.
  int aspJs = -1;
  auto aspIsJs = [&] {
    if (aspJs < 0) aspJs = text::contains(s, "jscript") || text::contains(s, "javascript");
    return aspJs == 1;
  };

  std::size_t a = 0;
  while (a <= s.size()) {
    // The block runs up to the next store marker.
    std::size_t b = a, mlen = 0;
    for (;;) {
      b = s.find("<^7@q3", b);
      if (b == std::string_view::npos) {
        b = s.size();
        break;
      }
      if ((mlen = markerLengthAt(s, b)) != 0) break;
      ++b;
    }

    // A block may begin with the rest of its start tag: that head decides
    // the language and is left alone.
    Plan plan = pagePlan;
    std::size_t start = a;
    if (a < b && (s[a] == '?' || s[a] == '%')) {
      plan = s[a] == '?' ? Plan{Lang::PHP} : Plan{aspIsJs() ? Lang::JS : Lang::VBS};
      start = a + 1;
      if (start < b && (s[start] == '\x06' || s[start] == '\x05')) ++start;
    } else if (a < b && std::isalpha(static_cast<unsigned char>(s[a]))) {
      std::size_t j = a;
      while (j < b && std::isalpha(static_cast<unsigned char>(s[j]))) ++j;
      const std::string_view name = s.substr(a, j - a);
      auto is = [&](std::string_view w) {  // the tag name, in any case
        if (name.size() != w.size()) return false;
        for (std::size_t k = 0; k < w.size(); ++k)
          if (text::lowerAscii(name[k]) != w[k]) return false;
        return true;
      };
      const bool isStyle = is("style");
      if (is("script") || isStyle || is("cfscript") || is("server") || is("applet")) {
        std::size_t gt = 0;
        if (const auto content = elementContent(s, j, b, gt)) {
          if (isStyle) plan = {Lang::CSS};
          else if (is("applet")) plan = {Lang::PHP};
          else if (*content == ScriptContent::VBScript) plan = {Lang::VBS};
          else if (*content == ScriptContent::Php) plan = {Lang::PHP};
          else plan = {Lang::JS};
          start = gt + 1;
          // A template, JSON data or code of another language: no tool
          // knows it, so every byte of it stays.
          if (!isStyle && !is("applet") && *content == ScriptContent::Other) start = b;
        }
      }
    }

    std::size_t keep = out.comments.size();
    lx.fill(a, start, kInert);
    if (plan.regions &&
        (plan.bareIsMarkup || text::containsBytes(s.substr(start, b - start), plan.opener)))
      lx.regions(plan.lang, start, b, plan.opener, plan.closer);
    else
      lx.lang(plan.lang, start, b, {});
    if (!lx.ok()) {
      // Could not read this block safely: leave every byte of it alone.
      lx.fill(a, b, kInert);
      out.comments.resize(keep);
      lx.reset();
    }

    if (b >= s.size()) break;
    lx.fill(b, b + mlen, kInert);
    a = b + mlen;
  }
  return out;
}

}  // namespace trimora::minify
