// The final fix-ups and the code pre-pass as they were first written: one
// replace-all pass after another, each with its own copy of the page. Kept to
// check that the folded passes write the same bytes; remove once that is
// settled.
#include "rerozovar/pipeline/OldPagePasses.h"

#include <array>
#include <string>
#include <string_view>

#include "app/FileKinds.h"
#include "rerozovar/BlockProtection.h"
#include "rerozovar/minify/MaskedText.h"
#include "rerozovar/minify/OptimizeModule.h"
#include "text/Text.h"

namespace trimora::old {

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
// server code, and the elements in `elements` up to their end tag. An
// unclosed region runs to the end of the text.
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
  if (next == '%') return server.after(lt);  // the lexer's answer
  if (next == '?') {
    const std::size_t end = server.after(lt);
    return end + lineEndTakenByPhpAt(text, end);  // with the line end PHP takes
  }
  if (comments && text.substr(lt, 4) == "<!--") return until("-->", false);
  for (std::string_view el : elements) {
    if (tagAt(text, lt, el)) {
      std::string close = "</";
      close.append(el.substr(1));
      return until(close, true);
    }
  }
  return text::npos;
}

// Replace-all passes that leave the text alone (no copy) when the needle
// does not occur, which is what most of the fixed passes meet on most pages.
void replaceEvery(std::string& t, std::string_view from, std::string_view to) {
  if (text::find(t, from) != text::npos) t = text::replaceAll(t, from, to);
}
void replaceEveryByte(std::string& t, std::string_view from, std::string_view to) {
  if (text::findBytes(t, from) != text::npos) t = text::replaceAllBytes(t, from, to);
}


// Blank lines (CR blank CR, CR CR) collapse in the page's own text only:
// preformatted text, text areas, scripts and server code keep theirs.
std::string collapseBlankLines(std::string_view t, bool wholeTextIsCode) {
  if (wholeTextIsCode) return std::string(t);
  auto collapse = [](std::string_view seg, std::string& out) {
    if (seg.find("\r\r") == std::string_view::npos && seg.find("\r \r") == std::string_view::npos) {
      out.append(seg);
      return;
    }
    std::string s(seg);
    replaceEveryByte(s, "\r \r", "\r");
    replaceEveryByte(s, "\r\r", "\r");
    out.append(s);
  };
  std::string out;
  out.reserve(t.size());
  std::size_t start = 0;  // start of the page text not yet copied
  std::size_t pos = 0;
  minify::ServerCodeEnds server(t);
  while ((pos = t.find('<', pos)) != std::string_view::npos) {
    std::size_t end =
        regionEnd(t, pos, false, {"<pre", "<textarea", "<script", "<listing", "<xmp"}, server);
    if (end == text::npos && tagAt(t, pos, "<plaintext")) end = t.size();
    if (end == text::npos) {
      ++pos;
      continue;
    }
    collapse(t.substr(start, pos - start), out);
    out.append(t.substr(pos, end - pos));
    start = pos = end;
  }
  collapse(t.substr(start), out);
  return out;
}

}  // namespace

std::string PrepareCode(std::string_view in, std::string_view pageName) {
  // Only the white space at server-code delimiters is evened out: that is
  // code whatever stands around it. Nothing else of a page changes here, so
  // no byte of its text, its preformatted parts or its strings is lost or
  // added (a line break put before a script would render as a space).
  std::string t(in);
  replaceEvery(t, "<?php\t", "<?php\r");
  replaceEvery(t, "<?php \r", "<?php\r");
  replaceEveryByte(t, "%> \r", "%>\r");
  if (FileKinds::nameHas(pageName, ".js") && text::containsBytes(t, "var\t")) {
    minify::MaskedText code = minify::makeMasked(t, minify::Role::Script, pageName);
    minify::replaceAll(code, "var\t", "var ");
    t = std::move(code.s);
  }
  return t;
}


std::string FinalFixups(std::string t, std::string_view name,
                        const OptimizeModule::FinalFixupOptions& o) {
  using FileKinds::nameHas;
  if (text::containsBytes(t, "<?php echo implode")) replaceEveryByte(t, " \r?>", " ?>");
  replaceEvery(t, "<NOOP>", "");
  replaceEvery(t, "</NOOP>", "");
  const bool scriptPage = !o.separated && (nameHas(name, ".js") || nameHas(name, ".vbs"));
  t = collapseBlankLines(t, scriptPage);
  if (!t.empty() && t.front() == CR) t.erase(0, 1);
  // Only comments of the code, as the page optimizer takes them.
  if (nameHas(name, ".php") && o.removeCommentsJS)
    OptimizeModule::RemoveEmptyHashCommentPairs(t, name);
  if (!nameHas(name, ".js") && !nameHas(name, ".vbs") && !nameHas(name, ".asp") &&
      !nameHas(name, ".php")) {
    static constexpr std::array<std::string_view, 8> kJoined = {
        "><OBJECT", "><object", "><PARAM", "><param",
        "></OBJECT>", "></object>", "></PARAM>", "></param>"};
    for (std::string_view p : kJoined) {
      std::string to = ">\r";
      to.append(p.substr(1));
      replaceEveryByte(t, p, to);
    }
  }
  if (const std::size_t at = text::findBytes(t, "class=\"bumper\">\xC2\xA0</div><div");
      at != text::npos)
    t.insert(at + 23, 1, ' ');
  if (const std::size_t at = text::findBytes(t, "id=\"nav_layer\"><div style"); at != text::npos)
    t.insert(at + 15, 1, ' ');
  if (o.windowsLineEnds)
    t = text::normalizeLineEnds(t, "\r\n");
  else if (o.unixLineEnds)
    t = text::normalizeLineEnds(t, "\n");
  replaceEvery(t, "8?php", "<?php");
  replaceEvery(t, "TT<?list", "TT8?list");
  return t;
}

}  // namespace trimora::old
