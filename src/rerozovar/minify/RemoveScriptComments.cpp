// Removal of script, server and style comments.

#include "app/FileKinds.h"
#include "rerozovar/minify/CodeLexer.h"
#include "rerozovar/minify/MaskedText.h"
#include "rerozovar/minify/MinifySupport.h"
#include "rerozovar/minify/OptimizeModule.h"

namespace trimora::OptimizeModule {

using namespace minify;

namespace {

bool isWhite(char c) { return c == ' ' || c == '\t' || c == CR; }

// text::containsBytes for a comment's text, which is mostly short.
bool hasBytes(std::string_view c, std::string_view word) {
  return c.find(word) != std::string_view::npos;
}

constexpr std::string_view kMarkerLead = "<^7@q3";

// Comments that name a server block end, an HTML comment end or a
// copyright stay.
bool holdsKeepWord(std::string_view c) {
  return hasBytes(c, "?>") || hasBytes(c, "%>") ||
         hasBytes(c, "->") || hasBytes(c, kMarkerLead) ||
         containsCaseFree(c, "Copyright");
}

// The opening or the end of a CDATA section.
bool holdsCdataWrap(std::string_view c) {
  return hasBytes(c, "<![CDATA[") || hasBytes(c, "]]>");
}

struct Rules {
  bool lines, doctype, asp, php, blocks, xhtml;
};

class Remover {
 public:
  Remover(const std::string& s, const Lexed& lx, Rules r) : s_(s), lx_(lx), r_(r) {
    out_.s.reserve(s.size());
    out_.m.reserve(s.size());
  }

  MaskedText run() {
    std::size_t copied = 0;
    for (const Comment& c : lx_.comments) {
      copy(copied, c.begin);
      copied = c.end;
      std::string_view body(s_.data() + c.begin, c.end - c.begin);
      const char before = c.begin > 0 ? s_[c.begin - 1] : '\0';
      const bool afterWhite = c.begin > 0 && isWhite(before);
      const bool endsAtCr = c.end < s_.size() && s_[c.end] == CR;
      switch (c.kind) {
        case Comment::Slash: slash(body, afterWhite, endsAtCr); break;
        case Comment::Quote:
          if (r_.lines && r_.asp && endsAtCr && (before == '\t' || before == CR) &&
              !keeps(body))
            break;  // deleted; its line break stays
          keep(body);
          break;
        case Comment::Hash: hash(body, before, afterWhite, endsAtCr); break;
        case Comment::Block: block(body, afterWhite || c.begin == 0); break;
        case Comment::Html: keep(body); break;
      }
    }
    copy(copied, s_.size());
    return std::move(out_);
  }

 private:
  // A statement of a server-side template engine ("{% endif %}") runs on
  // the server before any script does, comment or not: the page's
  // statements must all stay for the engine to read it. A PHP page is no
  // such template.
  bool holdsTemplateStatement(std::string_view c) const { return !r_.php && hasBytes(c, "{%"); }
  bool keeps(std::string_view c) const { return holdsKeepWord(c) || holdsTemplateStatement(c); }

  void copy(std::size_t a, std::size_t b) {
    out_.s.append(s_, a, b - a);
    out_.m.append(lx_.mask, a, b - a);
  }
  void keep(std::string_view body) {
    out_.s.append(body);
    out_.m.append(body.size(), kComment);
  }

  void slash(std::string_view body, bool afterWhite, bool endsAtCr) {
    if (!r_.lines) return keep(body);
    // A tab after the slashes counts as the blank of "// ", and a comment
    // written without a blank after its slashes gets one, so that the next
    // rule sees it.
    std::string c(body);
    if (c.compare(0, 3, "//\t") == 0) c[2] = ' ';
    if (!r_.doctype && afterWhite && c.compare(0, 3, "//-") != 0) c.insert(2, 1, ' ');
    if (c.compare(0, 3, "// ") == 0 && endsAtCr && !(r_.xhtml && holdsCdataWrap(c))) {
      // The line break of an "Apple Inc" comment stays too: code written
      // without semicolons depends on it.
      if (containsCaseFree(c, "Apple Inc") && !hasBytes(c, kMarkerLead)) return;
      if (afterWhite && !keeps(c)) return;
    }
    while (hasBytes(c, "////")) text::replaceAllBytesIn(c, "////", "//");
    keep(c);
  }

  void hash(std::string_view body, char before, bool afterWhite, bool endsAtCr) {
    if (!r_.lines || !r_.php) return keep(body);
    std::string c(body);
    if (c.compare(0, 2, "#\t") == 0) c[1] = ' ';  // the blank of "# "
    for (int k = 0; k < 10; ++k)
      if (hasBytes(c, "####")) text::replaceAllBytesIn(c, "###", "##");
    if (c.compare(0, 2, "# ") == 0 && endsAtCr && afterWhite && c.find('{') == std::string::npos &&
        c.find('}') == std::string::npos && !hasBytes(c, "?>") &&
        !hasBytes(c, "%>") && !hasBytes(c, kMarkerLead) &&
        !containsCaseFree(c, "Copyright"))
      return;
    if (endsAtCr) {
      // A bare "#" on its own line, and "##" or "###" at a line end, go.
      if (c == "#" && (before == CR || before == '\t')) {
        if (before == '\t') out_.s.pop_back(), out_.m.pop_back();
        return;
      }
      if (c.size() >= 3 && c.compare(c.size() - 3, 3, "###") == 0) c.resize(c.size() - 3);
      else if (c.size() >= 2 && c.compare(c.size() - 2, 2, "##") == 0) c.resize(c.size() - 2);
    }
    keep(c);
  }

  void block(std::string_view body, bool afterWhite) {
    const char after = body.size() > 2 ? body[2] : '\0';
    if (r_.blocks && afterWhite &&
        (after == ' ' || after == CR || after == '\t' || after == '*' || after == '=') &&
        !text::containsBytes(body, kMarkerLead) && !(r_.xhtml && holdsCdataWrap(body)) &&
        !holdsTemplateStatement(body)) {
      // A comment that held a line break may have ended a statement: one
      // line break stays in its place.
      if (body.find(CR) != std::string_view::npos) {
        out_.s.push_back(CR);
        out_.m.push_back(kCode);
      }
      return;
    }
    keep(body);
  }

  const std::string& s_;
  const Lexed& lx_;
  Rules r_;
  MaskedText out_;
};

// Whether the last block of a store is ASP code (its head "%").
bool endsWithAspBlock(std::string_view code) {
  std::size_t start = 0;
  if (const std::size_t m = code.rfind(kMarkerLead); m != std::string_view::npos) {
    const std::size_t length = markerLengthAt(code, m);
    if (length == 0) return false;
    start = m + length;
  }
  return start < code.size() && code[start] == '%';
}

}  // namespace

std::string RemoveScriptComments(std::string_view code, std::string_view pageName,
                                 const Settings& settings, bool inXhtml) {
  const bool lines = settings.getBool("RemoveCommentsJS");
  const bool blocks = settings.getBool("RemoveBlockCommentsJS");
  if (!lines && !blocks) return std::string(code);

  std::string s(code);
  if (!text::containsBytes(s, "xml ")) s.push_back(CR);

  Rules r;
  r.lines = lines;
  r.xhtml = inXhtml;
  r.doctype = text::containsBytes(s, "!DOCTYPE");
  r.asp = FileKinds::nameHas(pageName, ".asp");
  r.php = FileKinds::nameHas(pageName, ".php") ||
          (text::contains(s, "?php") && text::contains(s, "\"php\">"));
  r.blocks = (blocks && !FileKinds::nameHas(pageName, ".css") && !text::contains(s, "text/css")) ||
             settings.getBool("RemoveCSScomments");

  Lexed lx = lexCode(s, Role::Any, pageName);
  // The line end put on above is ours; after a block left alone it goes
  // again, and after ASP code too: its "%>" follows on the page, and
  // "<%= x" and a line end before it is no expression of one line.
  if (s.size() > code.size()) {
    if (!code.empty() && (lx.mask[code.size() - 1] == kInert || endsWithAspBlock(code))) {
      s.pop_back();
      lx.mask.pop_back();
    } else {
      lx.mask.back() = kCode;
    }
  }
  MaskedText t = Remover(s, lx, r).run();

  replaceAll(t, "\r\r\r", "\r");
  replaceAll(t, "\r\r", "\r");
  replaceAll(t, "\r \r", "\r");
  if (t.s.size() >= 2 && t.s[0] == CR && t.s[1] == CR && t.isCode(0) && t.isCode(1))
    t.s.erase(0, 2);
  // Code that did not end with a line end gets none: the one put on above
  // (or the one a last comment leaves behind) goes again.
  const bool endedOpen = code.empty() || code.back() != CR;
  if (s.size() > code.size() && endedOpen && !t.s.empty() && t.s.back() == CR) t.s.pop_back();
  return std::move(t.s);
}

std::string RemoveScriptComments(std::string_view code, std::string_view pageName,
                                 const Settings& settings) {
  return RemoveScriptComments(code, pageName, settings, false);
}

bool RemoveEmptyHashCommentPairs(std::string& code, std::string_view pageName) {
  constexpr std::string_view kPair = "#\r#\r";
  std::size_t at = text::findBytes(code, kPair);
  if (at == text::npos) return false;
  const Lexed lx = lexCode(code, Role::Server, pageName);
  auto isPair = [&](std::size_t i) {
    return lx.mask[i] == kComment && lx.mask[i + 1] == kCode && lx.mask[i + 2] == kComment &&
           lx.mask[i + 3] == kCode;
  };
  std::string out;
  std::size_t copied = 0;
  for (; at != text::npos; at = text::findBytes(code, kPair, at)) {
    if (!isPair(at)) {
      ++at;
      continue;
    }
    out.append(code, copied, at - copied);
    copied = at += kPair.size();
  }
  if (copied == 0) return false;
  out.append(code, copied);
  code = std::move(out);
  return true;
}

}  // namespace trimora::OptimizeModule
