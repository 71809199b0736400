#include "checkers/links/LinkText.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "app/FileKinds.h"
#include "rerozovar/attributes/TagAttributes.h"
#include "text/CharacterReferences.h"
#include "text/Text.h"

namespace trimora::links {

namespace {

bool isBlankByte(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// Marks that keep a comment which would otherwise go: block-protection
// markers, editor template regions, copyright notes, script and form
// placeholders; then "#" and "[", which keep it too, but for "#" under
// "Also <!--# comments -->".
struct Mark {
  std::string_view text;
  bool anyCase;
};
constexpr Mark kKeepMarks[] = {{"<^7@q3", false},      {"Instance", false}, {"Template", false},
                               {"Copyright", true},    {"{", false},        {";\r", false},
                               {"FIELDVALUE:", false}, {"ERRORMSG:", false}, {"VALIDATIONERROR", false},
                               {"#", false},           {"[", false}};
constexpr std::size_t kMarks = std::size(kKeepMarks);
constexpr std::size_t kHashMark = kMarks - 2, kBracketMark = kMarks - 1;

// The comments that end at one "-->" (or "--!>", where a browser ends them
// too): what marks they hold. A comment kept is read again from behind its
// "<!--", so the next comment met often ends at the same close (every
// "<!--[" of a long run of them does); its marks are the ones that begin at
// or after its own start, found once for all.
struct CommentEnd {
  std::size_t close = text::npos;  // the "-->" or "--!>"
  std::size_t end = text::npos;    // one past it
  std::array<std::size_t, kMarks> lastMark{};  // where each mark last begins before it; npos: nowhere

  void find(std::string_view t, std::size_t from) {
    end = attributes::commentEnd(t, from);
    if (end == text::npos) {
      close = text::npos;
      return;
    }
    close = end - (t[end - 2] == '!' ? 4 : 3);
    const std::string_view span = t.substr(from, end - from);
    for (std::size_t m = 0; m < kMarks; ++m) {
      std::size_t last = text::npos;
      const auto next = [&](std::size_t at) {
        return kKeepMarks[m].anyCase ? text::find(span, kKeepMarks[m].text, at)
                                     : text::findBytes(span, kKeepMarks[m].text, at);
      };
      for (std::size_t p = next(0); p != text::npos; p = next(p + 1)) last = p;
      lastMark[m] = last == text::npos ? text::npos : from + last;
    }
  }
  // The comment that begins at `lt` ends here too: its close stands after
  // its "<!--" ("<!--!>" closes nothing; "<!-->" is a whole comment).
  bool endsFrom(std::size_t lt) const {
    return close != text::npos && close >= lt + 2 && (end - close == 3 || close >= lt + 4);
  }
  // The comment from start on holds mark m.
  bool holds(std::size_t m, std::size_t start) const {
    return lastMark[m] != text::npos && lastMark[m] >= start;
  }
};

std::string insertBeforeFirst(std::string s, std::string_view needle, char c) {
  const std::size_t p = text::findBytes(s, needle);
  if (p != text::npos) s.insert(s.begin() + static_cast<std::ptrdiff_t>(p), c);
  return s;
}

// The comment loop works in place on one buffer: t[0, w) is the finished
// text, t[r, n) is still to be read. Every comment met is either removed
// (the read position jumps over it) or kept (copied), so the loop is linear.
void removeCommentsInPlace(std::string& t, bool tpl, bool spm, bool removeMacromedia) {
  static constexpr std::string_view kOpen = "<!--";
  std::size_t w = 0, r = 0;
  const std::size_t n = t.size();
  auto copyTo = [&](std::size_t upTo) {
    if (upTo > r) {
      if (w != r) std::memmove(&t[w], &t[r], upTo - r);
      w += upTo - r;
      r = upTo;
    }
  };
  // The end of the comments met, while the text behind it stays as read:
  // t[r, n) changes only where a removal steps back over a cut.
  CommentEnd ending;
  for (;;) {
    const std::size_t q = text::findBytes(t, kOpen, r);
    if (q == text::npos) break;
    copyTo(q);
    if (!ending.endsFrom(r)) ending.find(t, r);
    const std::size_t end = ending.end;
    if (end == text::npos) break;  // unclosed: it and every later comment stay
    const char before = w == 0 ? '<' : t[w - 1];
    bool remove;
    if (tpl) {
      remove = true;
    } else if (end - r == 5) {
      // "<!-->": an empty comment on its own stays and changes nothing else.
      remove = false;
    } else {
      const bool hasHash = ending.holds(kHashMark, r);
      const bool hasBracket = ending.holds(kBracketMark, r);
      bool candidate = (!hasHash && !hasBracket) || (hasHash && removeMacromedia && !spm);
      for (std::size_t m = 0; candidate && m < kHashMark; ++m)
        if (ending.holds(m, r)) candidate = false;
      remove = candidate && (before == ' ' || before == '\t' || before == '\r' ||
                             before == '<' || before == '>');
    }
    if (remove) {
      ending.close = text::npos;  // the cut may join bytes behind it
      r = end;
      // A removal can join text into a new "<!--" across the cut; step the
      // finished part back so that the next search sees it (r - w >= 5).
      for (std::size_t k = 3; k >= 1; --k) {
        if (w < k || r + (4 - k) > n) continue;
        if (std::string_view(t.data() + w - k, k) == kOpen.substr(0, k) &&
            std::string_view(t.data() + r, 4 - k) == kOpen.substr(k)) {
          std::memmove(&t[r - k], &t[w - k], k);
          w -= k;
          r -= k;
          break;
        }
      }
    } else {
      copyTo(r + 1);  // keep: the next search starts after its "<"
    }
  }
  copyTo(n);
  t.resize(w);
}

}  // namespace

std::string RemoveComments(std::string_view input, std::string_view pageName,
                           bool removeMacromediaComments) {
  using text::replaceAllBytesIn;
  using text::replaceAllIn;
  using FileKinds::nameHas;
  const bool js = nameHas(pageName, ".js");
  const bool vbs = nameHas(pageName, ".vbs");
  const bool css = nameHas(pageName, ".css");
  const bool tpl = nameHas(pageName, ".tpl");
  const bool spm = nameHas(pageName, ".spm");

  std::string t(input);
  text::normalizeLineEndsInPlace(t, '\r');
  replaceAllIn(t, "<?php\t", "<?php\r");
  replaceAllIn(t, "<?php \r", "<?php\r");
  replaceAllBytesIn(t, "?> \r", "?>\r");
  replaceAllBytesIn(t, "//\t", "// ");
  replaceAllBytesIn(t, "#\t", "# ");
  replaceAllBytesIn(t, "%> \r", "%>\r");
  replaceAllBytesIn(t, "\t<script", "\r<script");
  replaceAllBytesIn(t, "\t<SCRIPT", "\r<SCRIPT");
  if (!js) {
    replaceAllBytesIn(t, " <script", "\r<script");
    replaceAllBytesIn(t, " <SCRIPT", "\r<SCRIPT");
  }
  replaceAllBytesIn(t, "><script", ">\r<script");
  replaceAllBytesIn(t, "><SCRIPT", ">\r<SCRIPT");
  if (text::startsWithCI(t, "<script")) t = insertBeforeFirst(std::move(t), "<script", '\r');
  if (text::startsWithCI(t, "<SCRIPT")) t = insertBeforeFirst(std::move(t), "<SCRIPT", '\r');
  if (js) replaceAllBytesIn(t, "var\t", "var ");
  t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return c == '\v' || c == '\f'; }),
          t.end());
  if (js || vbs || css) return t;

  removeCommentsInPlace(t, tpl, spm, removeMacromediaComments);
  replaceAllBytesIn(t, "\r\r", "\r");
  return t;
}

std::string DecodeHexPairs(std::string_view link) {
  std::string out(link);
  if (out.find('%') == std::string::npos) return out;
  static constexpr char kHex[] = "0123456789ABCDEF";
  auto pass = [&](int code) {
    const char esc[4] = {'%', kHex[code >> 4], kHex[code & 15], 0};
    text::replaceAllBytesIn(out, esc, std::string(1, static_cast<char>(code)));
  };
  pass(0x09);
  for (int c = 0x20; c <= 0x2F; ++c) pass(c);
  for (int c = 0x3A; c <= 0x40; ++c) pass(c);
  for (int c = 0x5B; c <= 0x60; ++c) pass(c);
  for (int c = 0x7B; c <= 0x7E; ++c) pass(c);
  return out;
}

std::string URLencoding(std::string_view link) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(link.size());
  for (const char ch : link) {
    const auto b = static_cast<unsigned char>(ch);
    if (b > 126) {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

DirLevels MakeLowerDirectories(std::string_view path, char sep) {
  // Fields of s at sep; the number of fields is the number of separators + 1.
  auto fields = [sep](std::string_view s) {
    std::vector<std::string_view> f;
    std::size_t start = 0;
    for (;;) {
      const std::size_t p = s.find(sep, start);
      if (p == std::string_view::npos) {
        f.push_back(s.substr(start));
        return f;
      }
      f.push_back(s.substr(start, p - start));
      start = p + 1;
    }
  };
  DirLevels levels;
  {
    const auto f = fields(path);
    for (std::size_t i = 0; i + 1 < f.size(); ++i) {
      levels.dir[0] += f[i];
      levels.dir[0] += sep;
    }
  }
  for (std::size_t k = 1; k < 6; ++k) {
    const auto f = fields(levels.dir[k - 1]);
    for (std::size_t i = 0; i + 2 < f.size(); ++i) {
      levels.dir[k] += f[i];
      levels.dir[k] += sep;
    }
  }
  return levels;
}

namespace {

// Quoted strings assigned to ".src" in script code; positions are offset
// by `at`. inText: code is a part of the page's text as written.
void dotSrcLinks(std::string_view code, std::size_t at, bool inText,
                 std::vector<LinkOccurrence>& out) {
  for (std::size_t p = text::find(code, ".src"); p != text::npos; p = text::find(code, ".src", p + 1)) {
    std::size_t i = p + 4;
    while (i < code.size() && isBlankByte(code[i])) ++i;
    if (i >= code.size() || code[i] != '=' || (i + 1 < code.size() && code[i + 1] == '=')) continue;
    ++i;
    while (i < code.size() && isBlankByte(code[i])) ++i;
    if (i >= code.size() || (code[i] != '"' && code[i] != '\'')) continue;
    const char q = code[i];
    std::size_t close = i + 1;
    while (close < code.size() && code[close] != q && code[close] != '\r' && code[close] != '\n')
      ++close;
    if (close >= code.size() || code[close] != q) continue;
    const std::string_view value = code.substr(i + 1, close - i - 1);
    if (!value.empty() && value.front() == ';') continue;
    out.push_back({std::string(value), at + p});
    if (inText) out.back().written = value;
  }
}

}  // namespace

namespace {

// The links of the pass in the page's markup and in its comments, whose
// content is read as markup of its own (a comment that the page keeps is
// there to be read), in page order. A "<!--" inside a comment is text of
// it: the stretches between such openers are read one after another.
void markupLinks(std::string_view page, LinkPass pass, bool xhtml, std::vector<LinkOccurrence>& out) {
  auto walk = [&](std::string_view part, bool inComment, auto&& comment) {
    const std::size_t at = static_cast<std::size_t>(part.data() - page.data());
    attributes::forEachMarkupTag(
        part,
        [&](const attributes::MarkupTag& m) {
          if (pass == LinkPass::DotSrc) {
            if (text::equalsCI(m.name, "script"))
              dotSrcLinks(m.rawContent, static_cast<std::size_t>(m.rawContent.data() - page.data()),
                          true, out);
            for (const attributes::TagAttribute& a : m.tag.attributes)
              if (a.hasValue && a.name.size() > 2 && text::startsWithCI(a.name, "on"))
                dotSrcLinks(text::decodeCharacterReferences(a.value), at + a.nameBegin, false, out);
            return;
          }
          const attributes::TagAttribute* a = m.tag.find(pass == LinkPass::Href ? "href" : "src");
          if (!a || !a->hasValue) return;
          if (a->value.substr(0, a->quote ? 1 : 2).find(';') != std::string_view::npos) return;
          out.push_back({linkFromAttribute(a->value), at + a->nameBegin, a->value,
                         !inComment && pass == LinkPass::Href && text::equalsCI(m.name, "base")});
        },
        xhtml, comment);
  };
  std::vector<std::string_view> comments;
  walk(page, false, [&](std::string_view content) { comments.push_back(content); });
  if (comments.empty()) return;
  for (const std::string_view content : comments) {
    for (std::size_t from = 0;;) {
      const std::size_t open = text::findBytes(content, "<!--", from);
      walk(content.substr(from, open == text::npos ? text::npos : open - from), true,
           [](std::string_view) {});
      if (open == text::npos) break;
      from = open + 4;
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const LinkOccurrence& a, const LinkOccurrence& b) {
    return a.position < b.position;
  });
}

}  // namespace

std::vector<LinkOccurrence> ExtractLinks(std::string_view t, LinkPass pass, bool codePage,
                                         bool xhtml) {
  std::vector<LinkOccurrence> out;
  if (codePage) {
    if (pass == LinkPass::DotSrc) dotSrcLinks(t, 0, true, out);
    return out;
  }
  markupLinks(t, pass, xhtml, out);
  return out;
}

std::string NormaliseEquals(std::string_view text) {
  std::string t(text);
  text::replaceAllBytesIn(t, " =", "=");
  text::replaceAllBytesIn(t, "= ", "=");
  return t;
}

}  // namespace trimora::links
