#include "rerozovar/BlockProtection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/RunObserver.h"
#include "text/Text.h"

namespace {

using trimora::BlockKind;
using trimora::PrepareHandling;
namespace text = trimora::text;

struct StatusLog : trimora::RunObserver {
  std::vector<std::string> texts;
  void status(std::string_view t) override { texts.emplace_back(t); }
};

std::string separate(PrepareHandling& ph, std::string_view page, std::string_view rel = "a.html") {
  return ph.Separation(page, rel, "", trimora::nullObserver());
}

// Byte for byte, except for letter case (the tag words take the voted case).
::testing::AssertionResult sameButCase(const std::string& got, const std::string& want) {
  if (got.size() == want.size() && text::equalsCI(got, want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got  [" << got << "]\nwant [" << want << "]";
}

// ---------------------------------------------------------------------------
// The documented examples, separation and the way back.

struct Example {
  const char* name;
  std::string page;
  std::string file;
  std::string separated;
  BlockKind kind;
  std::string store;
  std::size_t count;
  std::string back;
};

TEST(BlockProtection, DocumentedExamples) {
  const std::vector<Example> examples = {
      {"two server blocks", "A<server x=\"1\">P</server>B<server>Q</server>C", "a.html",
       "A<^7@q3abcpqr3/server\x07>B<^7@q3abcpqr5/server\x07>C", BlockKind::Server,
       "server\x06 x=\"1\">P<^7@q3bcdqrs4server>Q", 5,
       "A<server x=\"1\">P</server>B<server>Q</server>C"},
      {"capitals vote", "<HTML><body><script>x</script></body></HTML>", "a.html",
       "<HTML><body><^7@q3cderst3/SCRIPT\x07></body></HTML>", BlockKind::Script, "SCRIPT\x06>x", 3,
       "<HTML><body><SCRIPT>x</SCRIPT></body></HTML>"},
      {"PHP second try", "<p>x</p><?php $a = \"?>\"; ?>\rEnd", "a.html",
       "<p>x</p><^7@q3pqrefg3\x06>\rEnd", BlockKind::Php, "?\x06php $a = \"?>\"; ", 3,
       "<p>x</p><?php $a = \"?>\"; ?>\rEnd"},
      {"ASP in .asp", "A<% =x %>B", "a.asp", "A<^7@q3stuhij\x06" "3\x05>B", BlockKind::Asp,
       "%\x05 =x ", 3, "A<% =x %>B"},
      {"ASP in .html", "A<% =x %>B", "a.html", "A<% =x %>B", BlockKind::Asp, "", 0,
       "A<% =x %>B"},
  };
  for (const Example& e : examples) {
    SCOPED_TRACE(e.name);
    PrepareHandling ph;
    const std::string marked = separate(ph, e.page, e.file);
    EXPECT_EQ(marked, e.separated);
    EXPECT_EQ(ph.store(e.kind).text, e.store);
    EXPECT_EQ(ph.store(e.kind).balanced, e.count != 0);
    if (e.count) {
      EXPECT_EQ(ph.store(e.kind).count, e.count);
    }
    EXPECT_FALSE(ph.isCorrupt);
    EXPECT_EQ(ph.Recombination(marked), e.back);
    EXPECT_FALSE(ph.isCorrupt);
  }
}

TEST(BlockProtection, SecondOpeningBeforeClosingLeavesKindUncut) {
  PrepareHandling ph;
  const std::string marked = separate(ph, "<SCRIPT>a<script>b</Script><style>s</style>");
  EXPECT_TRUE(ph.isCorrupt);
  EXPECT_FALSE(ph.problem.empty());
  EXPECT_FALSE(ph.store(BlockKind::Script).balanced);
  EXPECT_EQ(ph.scrStr(), "");
  // The script stays in the page, its tags spelled with the tag word; the
  // style kind after it is still cut.
  EXPECT_EQ(marked, "<script>a<script>b</script><^7@q3ijkxyz3/style\x07>");
  EXPECT_EQ(ph.Recombination(marked), "<script>a<script>b</script><style>s</style>");
}

TEST(BlockProtection, ScriptTextInsideAScriptStringIsNotPairedByPosition) {
  // Paired by position, the second half of the outer script would reach the
  // markup passes.
  PrepareHandling ph;
  const std::string page = "<script>document.write(\"<script></script>\");</script><p>t</p>";
  const std::string marked = separate(ph, page);
  EXPECT_TRUE(ph.isCorrupt);
  EXPECT_FALSE(ph.store(BlockKind::Script).balanced);
  EXPECT_EQ(marked, page);
}

TEST(BlockProtection, CodeInAFramesSourceDocumentIsNoBlockOfThePage) {
  // The frame's script and style are text of the srcdoc value, their quotes
  // written as &quot;: cut out and minified, "//" in a string would be a comment.
  const std::string frame =
      "<iframe srcdoc=\"<script>var v = &quot;x // y&quot;;</script><style>p{}</style>"
      "<pre> a </pre>\"></iframe>";
  const std::string single = "<iframe SRCDOC='<script>a()</script>'></iframe>";
  PrepareHandling ph;
  EXPECT_EQ(separate(ph, frame + single), frame + single);
  EXPECT_FALSE(ph.isCorrupt);
  EXPECT_FALSE(ph.anyBalanced());
  // The page's own blocks beside the frame are cut as ever.
  const std::string page = "<script>go()</script>" + frame + "<pre> b </pre>";
  const std::string marked = separate(ph, page);
  EXPECT_FALSE(ph.isCorrupt);
  EXPECT_EQ(ph.scrStr(), "script\x06>go()");
  EXPECT_EQ(ph.preStr(), "pre\x06> b ");
  EXPECT_NE(marked.find(frame), std::string::npos) << marked;
  EXPECT_EQ(ph.Recombination(marked), page);
  // Only an attribute's value counts: the word in text or in a script is no frame.
  const std::string text = "<p>srcdoc=\"</p><script>x = 'srcdoc=\"';</script><p>\"</p>";
  separate(ph, text);
  EXPECT_EQ(ph.scrStr(), "script\x06>x = 'srcdoc=\"';");
}

TEST(BlockProtection, TagWordsMatchOnlyWholeTagNames) {
  PrepareHandling ph;
  const std::string page = "<preview>a</preview><pre>b</pre><prev/></prev><script-x>";
  const std::string marked = separate(ph, page);
  EXPECT_FALSE(ph.isCorrupt);
  EXPECT_EQ(ph.preStr(), "pre\x06>b");
  EXPECT_EQ(marked, "<preview>a</preview><^7@q3klmzab3/pre\x07><prev/></prev><script-x>");
  EXPECT_EQ(ph.Recombination(marked), page);
}

TEST(BlockProtection, CaseVote) {
  struct Case {
    const char* page;
    bool upper;
  };
  const Case cases[] = {
      {"<HTML><pre>x</pre>", true},
      {"<html><table><pre>x</pre>", false},
      {"<html><TABLE><pre>x</pre>", true},  // either vote is enough
      {"<p><TABlE>", false},                // only the L of the word counts
      {"<p><pre>x</pre>", false},
      // An XHTML page's names stay lower case, whatever its text says; a
      // page written in capitals that only mentions XHTML keeps its vote.
      {"<html xmlns=\"http://www.w3.org/1999/xhtml\"><p>&lt;HTML></p><pre>x</pre>", false},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\"><p>&lt;TABLE></p>", false},
      {"<HTML><PRE>Write &lt;!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0\"></PRE>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    PrepareHandling ph;
    const std::string marked = separate(ph, c.page);
    EXPECT_EQ(ph.upperCaseTags, c.upper);
    if (!c.upper) EXPECT_EQ(ph.Recombination(marked), c.page);
  }
}

TEST(BlockProtection, ABlockNeverClosedLeavesThePageUnprotected) {
  // Its block would run to the end of the page: nothing is cut, the page
  // is marked, and its text comes back as it was (tag words respelled).
  const struct {
    const char* page;
    const char* relPath;
  } cases[] = {
      {"<p>a</p><script>var s = \"a    b\";", "a.html"},
      {"<Script>x", "a.html"},
      {"<style>p {  color : red }", "a.html"},
      {"<pre>a   b\r\r", "a.html"},
      {"<cfscript>x = 1;", "a.cfm"},
      {"<p>x</p><?php echo 1;", "a.html"},
      {"<p>x</p><% x = 1", "a.asp"},
      {"<script>x</script><script>y", "a.html"},  // the second one is never closed
      {"<script>x</script foo>", "a.html"},       // no end tag a browser reads as one
  };
  for (const auto& c : cases) {
    PrepareHandling ph;
    const std::string marked = ph.Separation(c.page, c.relPath, "", trimora::nullObserver());
    EXPECT_TRUE(sameButCase(marked, c.page));
    EXPECT_TRUE(ph.isCorrupt) << c.page;
    EXPECT_FALSE(ph.anyBalanced()) << c.page;
  }
  // Markup that merely mentions a kind in a name is no block.
  PrepareHandling ph;
  EXPECT_EQ(separate(ph, "<preview>x"), "<preview>x");
  EXPECT_FALSE(ph.isCorrupt);
}

TEST(BlockProtection, AnEndTagWrittenAsBrowsersReadItClosesItsBlock) {
  for (const char* page : {"<pre>MM  y</pre\n>", "<script>MM</script >", "<STYLE>MM{}</STYLE\t>",
                           "<pre>MM</pre\r\n  >b"}) {
    PrepareHandling ph;
    const std::string marked = separate(ph, page);
    EXPECT_FALSE(ph.isCorrupt) << page;
    EXPECT_TRUE(ph.anyBalanced()) << page;
    EXPECT_EQ(marked.find("MM"), std::string::npos) << marked;
    EXPECT_TRUE(sameButCase(ph.Recombination(marked), page));
  }
}

TEST(BlockProtection, ASelfClosedScriptOpensNoBlock) {
  // An XHTML page's <script src="a.js"/> is a whole element: the scripts
  // around it are still protected, and it stays in the page as written.
  const struct {
    const char* page;
    std::size_t blocks;
  } cases[] = {
      {"<script src=\"a.js\"/><script>MM if (a < b) x();</script><p>t</p>", 1},
      {"<script>MM</script><SCRIPT SRC='b.js' /><p>t</p><script>MM</script>", 2},
      {"<head><script type=\"text/javascript\" src=\"a.js\"/></head><p>t</p>", 0},
  };
  for (const auto& c : cases) {
    PrepareHandling ph;
    const std::string marked = separate(ph, c.page);
    EXPECT_FALSE(ph.isCorrupt) << c.page << ": " << ph.problem;
    EXPECT_EQ(marked.find("MM"), std::string::npos) << marked;
    EXPECT_EQ(ph.store(BlockKind::Script).balanced, c.blocks > 0) << c.page;
    if (c.blocks > 0) EXPECT_EQ(ph.store(BlockKind::Script).count, 2 * c.blocks + 1) << c.page;
    EXPECT_NE(text::find(marked, "src="), text::npos) << marked;
    EXPECT_TRUE(sameButCase(ph.Recombination(marked), c.page));
  }
  // A "/>" inside a quoted value ends nothing, and a self-closed script
  // that is not what keeps the scripts from pairing leaves the page as it
  // was: still unprotected.
  for (const char* page : {"<script src=\"a/>b.js\"><p>t</p>",
                           "<script src=\"a.js\"/><script>a<script>b</script>"}) {
    PrepareHandling ph;
    const std::string marked = separate(ph, page);
    EXPECT_TRUE(ph.isCorrupt) << page;
    EXPECT_TRUE(sameButCase(marked, page));
  }
}

TEST(BlockProtection, KindConditions) {
  {  // noop only in .htm pages; the page name counts when the path is empty
    PrepareHandling ph;
    ph.Separation("<noop>n</noop>", "", "x.HTM", trimora::nullObserver());
    EXPECT_TRUE(ph.store(BlockKind::Noop).balanced);
    PrepareHandling other;
    other.Separation("<noop>n</noop>", "sub/x.php", "x.htm", trimora::nullObserver());
    EXPECT_FALSE(other.store(BlockKind::Noop).balanced);
  }
  {  // ASP in .jsp; an XML declaration is a PHP block anywhere
    PrepareHandling ph;
    ph.Separation("<?xml v?><%a%>", "p.jsp", "", trimora::nullObserver());
    EXPECT_TRUE(ph.store(BlockKind::Asp).balanced);
    EXPECT_TRUE(ph.store(BlockKind::Php).balanced);
  }
  {  // "?>" without "<?" flags the page and stays
    PrepareHandling ph;
    EXPECT_EQ(separate(ph, "<p>what?></p>"), "<p>what?></p>");
    EXPECT_TRUE(ph.isCorrupt);
  }
  {  // an outer server block carries the script inside it
    PrepareHandling ph;
    const std::string page = "<server><script>s</script></server><script>t</script>";
    const std::string marked = separate(ph, page);
    EXPECT_EQ(ph.store(BlockKind::Script).count, 3u);
    EXPECT_NE(ph.serStr().find("<script>s</script>"), std::string::npos);
    EXPECT_EQ(ph.Recombination(marked), page);
  }
}

TEST(BlockProtection, PhpQuotedTagsAndPlaceholderTextStay) {
  PrepareHandling ph;
  const std::string page =
      "<p>#@%*()& and &*%$#@</p><?php $s = '<?'; $t = '?>'; ?>\r<b><?php x ?></b>";
  const std::string marked = separate(ph, page);
  EXPECT_FALSE(ph.isCorrupt);
  EXPECT_EQ(ph.store(BlockKind::Php).count, 5u);
  EXPECT_EQ(marked.find("'<?"), std::string::npos);
  EXPECT_NE(marked.find("<p>#@%*()& and &*%$#@</p>"), std::string::npos);
  EXPECT_EQ(ph.Recombination(marked), page);
}

TEST(BlockProtection, NestedScriptStartFlagsThePage) {
  const std::string tail = "<script type=\"x\">a</script>\r// --></script><style>s</style>";
  for (const char* gap : {"\r", "\t", "", " "}) {
    PrepareHandling ph;
    const std::string page = std::string("<script type=\"text/javascript\"><!--") + gap + tail;
    const std::string marked = separate(ph, page);
    EXPECT_TRUE(ph.isCorrupt) << "gap [" << gap << "]";
    EXPECT_NE(ph.problem.find("second script start"), std::string::npos);
    EXPECT_TRUE(ph.store(BlockKind::Style).balanced);  // the cut goes on
    EXPECT_EQ(ph.Recombination(marked), page);
  }
  PrepareHandling ph;
  separate(ph, "<script type=\"text/javascript\"><!--\r\r" + tail);
  EXPECT_EQ(ph.problem.find("second script start"), std::string::npos);
}

TEST(BlockProtection, StatusAndFreshStatePerPage) {
  StatusLog log;
  PrepareHandling ph;
  const std::string marked = ph.Separation("<pre>a</pre>", "a.html", "", log);
  EXPECT_EQ(log.texts, std::vector<std::string>{"Analyzing the code"});
  EXPECT_TRUE(ph.isPending());
  ph.Recombination(marked);
  EXPECT_FALSE(ph.isPending());
  for (const auto& s : ph.stores) EXPECT_EQ(s.text, "");
  // Flags and counts still describe the last page.
  EXPECT_EQ(ph.store(BlockKind::Pre).count, 3u);

  // A page that was never separated (a script file) is not touched, even
  // when it holds what a recombination would otherwise rewrite.
  const std::string js = "a<</script>\x05\x06\x07\x0b<^7@q3klmzab3/pre\x07>";
  EXPECT_EQ(ph.Recombination(js), js);
  EXPECT_FALSE(ph.isCorrupt);

  // The next separation starts with empty stores.
  ph.Separation("<p>x</p>", "b.html", "", log);
  for (const auto& s : ph.stores) {
    EXPECT_EQ(s.text, "");
    EXPECT_FALSE(s.balanced);
  }
}

TEST(BlockProtection, PageHoldingMarkerPrefixIsLeftAlone) {
  PrepareHandling ph;
  const std::string page = "<p><^7@Q3abcpqr3</p><script>x</script>";
  const std::string marked = separate(ph, page);
  EXPECT_EQ(marked, page);
  EXPECT_TRUE(ph.isCorrupt);
  EXPECT_NE(ph.problem.find("<^7@q3"), std::string::npos);
  EXPECT_EQ(ph.Recombination(marked), page);
}

TEST(BlockProtection, MarkBytesOfThePageSurvive) {
  PrepareHandling ph;
  const std::string page =
      "a\x05\x06\x07\x0b<script>s\x06\x07</script>/script\x07<?php \x06?>\rz\x06>";
  const std::string marked = separate(ph, page);
  EXPECT_FALSE(ph.isCorrupt);
  EXPECT_TRUE(ph.store(BlockKind::Script).balanced);
  EXPECT_TRUE(ph.store(BlockKind::Php).balanced);
  EXPECT_EQ(ph.Recombination(marked), page);
  EXPECT_FALSE(ph.isCorrupt);
}

TEST(BlockProtection, MinifiedStoresComeBack) {
  PrepareHandling ph;
  const std::string marked = separate(ph, "<script> a = 1; </script>x<script>\r b; </script>");
  ASSERT_EQ(ph.scrStr(), "script\x06> a = 1; <^7@q3defstu4script>\r b; ");
  ph.scrStr() = "script\x06>a=1;<^7@q3defstu4script>b;";
  EXPECT_EQ(ph.Recombination(marked), "<script>a=1;</script>x<script>b;</script>");
}

TEST(BlockProtection, NumbersAndWordsOutsideTheBlockStay) {
  PrepareHandling ph;
  const std::string page =
      "<div class=\"x2script 4?\" width=4%><script>a</script>2?<?php b ?>\r4?<?php c ?>\r"
      "<script>d</script><%e%>";
  const std::string marked = ph.Separation(page, "p.asp", "", trimora::nullObserver());
  EXPECT_EQ(ph.Recombination(marked), page);
}

TEST(BlockProtection, PhpWritingAScriptComesBackWithTheScriptInside) {
  PrepareHandling ph;
  const std::string page =
      "<script>var a;</script><?php echo '<script>b()</script>'; ?>\r<script>c</script>";
  const std::string marked = separate(ph, page);
  EXPECT_FALSE(ph.isCorrupt);
  EXPECT_EQ(ph.store(BlockKind::Script).count, 7u);
  EXPECT_NE(ph.phpStr().find("<^7@q3cderst5"), std::string::npos);
  EXPECT_EQ(ph.Recombination(marked), page);
}

TEST(BlockProtection, TwentyBlocksInOrder) {
  std::string page;
  for (int i = 0; i < 20; ++i) page += "<p>" + std::to_string(i) + "</p><style>s" + std::to_string(i) + "</style>";
  PrepareHandling ph;
  const std::string marked = separate(ph, page);
  EXPECT_EQ(ph.store(BlockKind::Style).count, 41u);
  EXPECT_NE(marked.find("<^7@q3ijkxyz41/style"), std::string::npos);
  EXPECT_EQ(ph.Recombination(marked), page);
}

// ---------------------------------------------------------------------------
// A recombination that cannot put every block back drops nothing: the page
// is flagged and the separated text comes back whole.

TEST(BlockProtection, RecombinationNeverDropsABlock) {
  const std::string page = "<p>a</p><script>one</script><b>x</b><script>two</script><script>3</script>";
  struct Damage {
    const char* name;
    void (*apply)(std::string& marked, PrepareHandling& ph);
  };
  const Damage damages[] = {
      {"marker removed",
       [](std::string& m, PrepareHandling&) { m = text::replaceFirst(m, "<^7@q3cderst5", ""); }},
      {"marker twice",
       [](std::string& m, PrepareHandling&) { m += "<^7@q3cderst7/script\x07>"; }},
      {"markers swapped",
       [](std::string& m, PrepareHandling&) {
         m = text::replaceFirst(m, "cderst3", "cderstX");
         m = text::replaceFirst(m, "cderst5", "cderst3");
         m = text::replaceFirst(m, "cderstX", "cderst5");
       }},
      {"closing mark lost",
       [](std::string& m, PrepareHandling&) { m = text::replaceFirst(m, "/script\x07", ""); }},
      {"store lost a block",
       [](std::string& m, PrepareHandling& ph) {
         (void)m;
         ph.scrStr() = ph.scrStr().substr(0, ph.scrStr().find("<^7@q3defstu6"));
       }},
      {"store gained a block",
       [](std::string&, PrepareHandling& ph) { ph.scrStr() += "<^7@q3defstu8script>x"; }},
      {"opening word changed",
       [](std::string&, PrepareHandling& ph) {
         ph.scrStr() = text::replaceFirst(ph.scrStr(), "4script", "4scrip");
       }},
      {"first mark lost",
       [](std::string&, PrepareHandling& ph) {
         ph.scrStr() = text::replaceFirst(ph.scrStr(), "\x06", "");
       }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    PrepareHandling ph;
    std::string marked = separate(ph, page);
    ASSERT_FALSE(ph.isCorrupt);
    d.apply(marked, ph);
    EXPECT_EQ(ph.Recombination(marked), page);
    EXPECT_TRUE(ph.isCorrupt);
    EXPECT_FALSE(ph.problem.empty());
    for (const auto& s : ph.stores) EXPECT_EQ(s.text, "");
  }
}

// Any one byte lost between the two halves, anywhere in the page or in a
// store, costs at most that byte: a lost byte of a marker, a store code or a
// mark gives back the whole page instead.
TEST(BlockProtection, OneLostByteNeverCostsABlock) {
  const std::string page =
      "<html><server>s</server><script>a<b</script><applet>p</applet><style>c</style>"
      "<pre> q </pre><noop>n</noop><?php x ?>\r<% y %><cfscript>z</cfscript>"
      "<script>w</script><?php v ?>\r</html>";
  auto oneShorter = [](const std::string& got, const std::string& want) {
    if (got.size() + 1 != want.size()) return false;
    std::size_t i = 0;
    while (i < got.size() && got[i] == want[i]) ++i;
    return got.compare(i, std::string::npos, want, i + 1, std::string::npos) == 0;
  };
  PrepareHandling probe;
  const std::string marked = probe.Separation(page, "a.htm.asp", "", trimora::nullObserver());
  ASSERT_FALSE(probe.isCorrupt);
  const auto stores = probe.stores;
  std::size_t wholePage = 0;
  std::size_t oneByte = 0;
  for (std::size_t where = 0; where <= trimora::kBlockKindCount; ++where) {
    const std::size_t size = where == 0 ? marked.size() : stores[where - 1].text.size();
    for (std::size_t at = 0; at < size; ++at) {
      PrepareHandling ph;
      std::string m = ph.Separation(page, "a.htm.asp", "", trimora::nullObserver());
      if (where == 0)
        m.erase(at, 1);
      else
        ph.stores[where - 1].text.erase(at, 1);
      const std::string back = ph.Recombination(m);
      if (ph.isCorrupt) {
        ASSERT_EQ(back, page) << "store " << where << " byte " << at;
        ++wholePage;
      } else {
        ASSERT_TRUE(oneShorter(back, page)) << "store " << where << " byte " << at << ": " << back;
        ++oneByte;
      }
    }
  }
  EXPECT_GT(wholePage, 100u);
  EXPECT_GT(oneByte, 50u);
}

// ---------------------------------------------------------------------------
// Round trip over the fixture corpus and over generated pages.

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(BlockProtection, FixtureCorpusRoundTrips) {
  const std::filesystem::path dir = std::filesystem::path(TRIMORA_FIXTURES) / "blocks";
  std::size_t pages = 0;
  std::array<bool, trimora::kBlockKindCount> seen{};
  bool sawUnbalanced = false;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".expected") continue;
    SCOPED_TRACE(name);
    const std::string page = readAll(entry.path());
    std::filesystem::path expectedPath = entry.path();
    expectedPath += ".expected";
    const std::string expected =
        std::filesystem::exists(expectedPath) ? readAll(expectedPath) : page;

    PrepareHandling ph;
    const std::string marked = ph.Separation(page, "site/" + name, name, trimora::nullObserver());
    for (std::size_t k = 0; k < trimora::kBlockKindCount; ++k) {
      const auto& kind = trimora::blockKinds()[k];
      const auto& st = ph.stores[k];
      if (!st.balanced) continue;
      seen[k] = true;
      // Every block left one marker, in the page or inside a block cut
      // later; the page holds no tag of the kind.
      std::size_t markers = text::count(marked, kind.pageCode);
      for (std::size_t later = k + 1; later < trimora::kBlockKindCount; ++later)
        markers += text::count(ph.stores[later].text, kind.pageCode);
      EXPECT_EQ(markers, st.blocks());
      if (!kind.lowerWord.empty()) {
        EXPECT_EQ(text::findWholeWord(marked, "<" + std::string(kind.lowerWord), false), 0);
      }
    }
    const bool corruptExpected = name == "script_in_string.html" || name == "unbalanced_pre.html" ||
                                 name == "lf_php.html" || name == "prefix.html" ||
                                 name == "shop_broken.asp";
    EXPECT_EQ(ph.isCorrupt, corruptExpected);
    sawUnbalanced = sawUnbalanced || ph.isCorrupt;
    EXPECT_EQ(ph.Recombination(marked), expected);
    ++pages;
  }
  EXPECT_GE(pages, 10u);
  for (std::size_t k = 0; k < seen.size(); ++k) EXPECT_TRUE(seen[k]) << "kind " << k << " not covered";
  EXPECT_TRUE(sawUnbalanced);
}

TEST(BlockProtection, GeneratedPagesNeverLoseText) {
  const std::vector<std::string> pieces = {
      "<script>", "</script>", "<SCRIPT type=\"x\">", "</Script>", "<style>", "</style>",
      "<pre>", "</pre>", "<preview>", "</pre >", "<noop>", "</noop>", "<server>", "</server>",
      "<applet>", "</applet>", "<cfscript>", "</cfscript>", "<?php ", "?>", "?>\r", "'<?", "?>'",
      "<%", "%>", "%>\r", "<HTML>", "<table>", "text ", "\r", "'", "\"", "4?", "6%", "\x05",
      "\x06", "\x07", "\x0b", "#@%*()&", "&*%$#@", "<?>", "<%>", "/script\x07", "<</script>",
      // whole blocks, so that most pages get cut
      "<script>a</script>", "<style type=\"t\">b</style>", "<?php c ?>\r", "<% d %>",
      "<pre>e</pre>", "<server>f</server>", "<noop>g</noop>", "<cfscript>h</cfscript>",
      "<applet>i</applet>"};
  std::mt19937 rng(20261216);
  std::size_t cutPages = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string page;
    const int n = 1 + static_cast<int>(rng() % 14);
    for (int i = 0; i < n; ++i) page += pieces[rng() % pieces.size()];
    const char* names[] = {"a.html", "b.asp", "c.htm", "d.php"};
    const std::string name = names[rng() % 4];
    PrepareHandling ph;
    const std::string marked = ph.Separation(page, name, "", trimora::nullObserver());
    if (ph.anyBalanced()) ++cutPages;
    const std::string back = ph.Recombination(marked);
    ASSERT_TRUE(sameButCase(back, page)) << "page [" << page << "] in " << name;
  }
  EXPECT_GT(cutPages, 5000u);
}

}  // namespace

// PHP prints nothing of the line end right after "?>", as the page has it
// and as the protection leaves the closing in the page text.
TEST(BlockProtection, TheLineEndAfterAPhpClosingIsTheCodes) {
  struct Case {
    std::string text;
    std::size_t at;     // one past a closing
    std::size_t taken;  // the line end PHP takes there
  } cases[] = {
      {"<?= $a ?>\n\tb", 9, 1},
      {"<?= $a ?>\r\n\tb", 9, 2},
      {"<?= $a ?>\r\rb", 9, 1},
      {"<?= $a ?> \nb", 9, 0},         // a blank first: PHP prints both
      {"<?= $a ?>", 9, 0},             // the end of the text
      {"<% a %>\nb", 7, 0},            // ASP prints its line ends
      {std::string("<^7@q3pqrefg3\x06>\rb"), 15, 1},
      {std::string("<^7@q3stuhij\x063\x05>\rb"), 16, 0},
      {std::string("<style\x06>\r\tb"), 8, 0},  // a cut tag's opening word
      {std::string("<^7@q3ijkxyz3\x06>\rb"), 15, 0},  // another kind's marker
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trimora::lineEndTakenByPhpAt(c.text, c.at), c.taken) << c.text;
    for (std::size_t k = 1; k <= c.text.size(); ++k)
      EXPECT_EQ(trimora::followsLineEndTakenByPhp(c.text, k), c.taken != 0 && k == c.at + c.taken)
          << c.text << " at " << k;
  }
  // Closings of code only: not one inside a string, nor of code never closed.
  EXPECT_EQ(trimora::phpClosings("a<?php echo '?>'; ?>\nb<?= 1 ?><? x"),
            (std::vector<std::size_t>{20, 30}));
}
