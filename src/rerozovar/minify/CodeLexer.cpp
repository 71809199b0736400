#include "rerozovar/minify/CodeLexer.h"

#include <algorithm>
#include <cctype>
#include <cstring>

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
  Plan(Lang l = Lang::JS, bool r = false, std::string_view o = {}, std::string_view c = {})
      : lang(l), regions(r), opener(o), closer(c) {}
  Lang lang;
  bool regions;  // markup around <? ?> or <% %>
  std::string_view opener, closer;
};

Plan planForPage(std::string_view text, Role role, std::string_view pageName) {
  auto asp = [&] {
    Plan p{text::contains(text, "jscript") || text::contains(text, "javascript") ? Lang::JS
                                                                                 : Lang::VBS,
           true, "<%", "%>"};
    return p;
  };
  using FileKinds::nameHas;
  if (nameHas(pageName, ".css")) return {Lang::CSS};
  if (nameHas(pageName, ".vbs")) return {Lang::VBS};
  if (nameHas(pageName, ".js")) return {Lang::JS};
  if (nameHas(pageName, ".php") || nameHas(pageName, ".las")) return {Lang::PHP, true, "<?", "?>"};
  if (nameHas(pageName, ".asp")) return asp();
  switch (role) {
    case Role::Style: return {Lang::CSS};
    case Role::Server: return {Lang::PHP, true, "<?", "?>"};
    default: return {Lang::JS};
  }
}

}  // namespace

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

Lexed lexCode(std::string_view s, Role role, std::string_view pageName) {
  Lexed out;
  out.mask.assign(s.size(), kCode);
  Lexer lx(s, out);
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
        std::size_t gt = j;
        while (gt < b && s[gt] != '>' && !isLineEnd(s[gt])) ++gt;
        if (gt < b && s[gt] == '>') {
          std::string_view head = s.substr(a, gt + 1 - a);
          if (isStyle) plan = {Lang::CSS};
          else if (is("applet")) plan = {Lang::PHP};
          else if (containsCaseFree(head, "vbscript")) plan = {Lang::VBS};
          else if (containsCaseFree(head, "\"php\"")) plan = {Lang::PHP};
          else plan = {Lang::JS};
          start = gt + 1;
        }
      }
    }

    std::size_t keep = out.comments.size();
    lx.fill(a, start, kInert);
    if (plan.regions && text::containsBytes(s.substr(start, b - start), plan.opener))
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
