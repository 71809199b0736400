#include "checkers/links/LinkText.h"

#include <gtest/gtest.h>

#include "checkers/links/Anchors.h"
#include "checkers/links/BrokenLinkReport.h"
#include "checkers/links/LocalLinks.h"
#include "text/Text.h"

namespace trimora::links {
namespace {

TEST(LinkDecoding, DecodesListedEscapesInTheirOrder) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"%252F", "/"},           // "%25" makes "%2F", decoded by a later pass
      {"%2520", "%20"},         // "%20" came before "%25"
      {"%2541", "%41"},         // letters have no escape
      {"%7e", "%7e"},           // lower-case hex is not decoded
      {"%7E", "~"},
      {"a%20b%09c", "a b\tc"},
      {"%22q%22", "\"q\""},
      {"plain.html", "plain.html"},
      {"100%", "100%"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeHexPairs(c.in), c.out) << c.in;
}

TEST(LinkDecoding, EncodesBytesAbove126) {
  EXPECT_EQ(URLencoding("caf\xC3\xA9.html"), "caf%C3%A9.html");
  EXPECT_EQ(URLencoding("\x7F\xFF"), "%7F%FF");
  EXPECT_EQ(URLencoding("a b\"c"), "a b\"c");
  // Encoding comes after decoding, so a decoded escape is never re-encoded.
  EXPECT_EQ(URLencoding(DecodeHexPairs("%C3%A9")), "%C3%A9");
}

TEST(FolderLevels, ClimbOneFolderPerLevel) {
  using A = std::array<std::string, 6>;
  EXPECT_EQ(MakeLowerDirectories("a/b/c/d/e/f/p.html").dir,
            (A{"a/b/c/d/e/f/", "a/b/c/d/e/", "a/b/c/d/", "a/b/c/", "a/b/", "a/"}));
  EXPECT_EQ(MakeLowerDirectories("a/b/c/p.html").dir, (A{"a/b/c/", "a/b/", "a/", "", "", ""}));
  EXPECT_EQ(MakeLowerDirectories("p.html").dir, A{});
  EXPECT_EQ(MakeLowerDirectories("").dir, A{});
  EXPECT_EQ(MakeLowerDirectories("a/b/").dir, (A{"a/b/", "a/", "", "", "", ""}));
}

TEST(CommentRemoval, KeepsMarkedCommentsAndRemovesTheRest) {
  const struct {
    const char* page;
    const char* in;
    const char* out;
    bool macromedia;
  } cases[] = {
      {"p.html", "<!-- x --><p>", "<p>", false},                    // at the start
      {"p.html", "a <!-- x -->b", "a b", false},                    // after a blank
      {"p.html", "a<!-- x -->b", "a<!-- x -->b", false},            // after a letter
      {"p.html", "> <!-- [if IE] -->", "> <!-- [if IE] -->", false},
      {"p.html", " <!--#include x -->", " <!--#include x -->", false},
      {"p.html", " <!--#include x -->", " ", true},
      {"p.spm", " <!--#include x -->", " <!--#include x -->", true},
      {"p.html", " <!-- InstanceBegin -->", " <!-- InstanceBegin -->", false},
      {"p.html", " <!-- instancebegin -->", " ", false},
      {"p.html", " <!-- (c) COPYRIGHT -->", " <!-- (c) COPYRIGHT -->", false},
      {"p.tpl", " <!-- [x] Template -->", " ", false},
      {"p.css", "a\r\n<!-- x -->", "a\r<!-- x -->", false},
      {"p.js", " <!-- x -->", " <!-- x -->", false},
      {"p.jsp", " <!-- x -->", " ", false},  // markup, not script
      {"p.html", "a <!-- open <a> <!-- x", "a <!-- open <a> <!-- x", false},  // unclosed
      // "--!>" ends a comment as a browser ends it: what follows is markup.
      {"p.html", "a <!-- x --!> <a href=y> <!-- z -->", "a  <a href=y> ", false},
      {"p.html", "a\r\n\r\n\r\nb", "a\r\rb", false},
      // Conditional comments around live markup come back unchanged.
      {"p.html", "<!--[if !IE]><!--> <a> <!--<![endif]-->", "<!--[if !IE]><!--> <a> <!--<![endif]-->",
       false},
      // A removal that joins "<" and "!-- y -->" forms a new comment.
      {"p.html", " <<!-- x -->!-- y -->z", " z", false},
      {"p.html", "a\vb\fc", "abc", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RemoveComments(c.in, c.page, c.macromedia), c.out) << c.page << " " << c.in;
}

TEST(CommentRemoval, StaysLinearOnManyComments) {
  std::string page;
  for (int i = 0; i < 200000; ++i) page += " <!-- c --><a href=\"x\">";
  const std::string out = RemoveComments(page, "p.html", false);
  EXPECT_EQ(out.size(), page.size() - 200000 * 10);
}

TEST(LinkExtraction, TakesTheAttributesOfRealTagsAsABrowserReadsThem) {
  const std::string t = NormaliseEquals(
      "<a href = \"x\"> <IMG SRC=\"y\"> <a href='s'> <a href=u>\r<a\thref=\"t\"> <a href=\";j\"> "
      "<a xhref=\"no\"> <img srcset=\"no\"> <a href=\"a>b\"> <a href=\"\"> <a href=\" \r\n e\tf \">"
      "<a href=\"web&#45;&#45;b.html?a=1&amp;c=2\"> x.src=\"text\" <b onclick=\"i.src=&quot;o&quot;\">"
      "<script>var href = a.getAttribute(\"href\"); i.src = 'z'; s = '<a href=\"w\">';</script>"
      "<style>a[href=\"st\"]{}</style><!-- <a href=\"c\"> --><!--[if IE]><a href=\"ie\"><![endif]-->"
      "<textarea><a href=\"ta\"></textarea><p>&lt;img src=&quot;esc&quot;&gt; <? echo '<a href=\"php\">' ?>");
  auto links = [&](LinkPass p, bool codePage = false) {
    std::vector<std::string> v;
    for (const auto& o : ExtractLinks(t, p, codePage)) v.push_back(o.link);
    return v;
  };
  using V = std::vector<std::string>;
  // A comment the text holds is one that the page keeps: it is read too.
  EXPECT_EQ(links(LinkPass::Href), (V{"x", "s", "u", "t", "a>b", "", "ef", "web--b.html?a=1&c=2", "c", "ie"}));
  EXPECT_EQ(links(LinkPass::Src), (V{"y"}));
  EXPECT_EQ(links(LinkPass::DotSrc), (V{"o", "z"}));
  // A script file is code through and through.
  EXPECT_EQ(links(LinkPass::Href, true), (V{}));
  EXPECT_EQ(ExtractLinks("x.src=\"z\"; y.src == 'no'; w.src=v;", LinkPass::DotSrc, true).at(0).link, "z");
}

// Comments inside comments that never close, each holding a link: every
// link is read, in page order, without a walk per comment level.
TEST(LinkExtraction, CommentsInCommentsAreReadOnceEach) {
  std::string page;
  constexpr int kComments = 100000;
  for (int i = 0; i < kComments; ++i) page += "<!-- <a href=\"" + std::to_string(i) + "\">";
  const auto found = ExtractLinks(page, LinkPass::Href);
  ASSERT_EQ(found.size(), static_cast<std::size_t>(kComments));
  for (int i = 0; i < kComments; i += 9999) EXPECT_EQ(found[i].link, std::to_string(i));
}

TEST(LinkExtraction, AnXhtmlPagesEmptyScriptHidesNoMarkup) {
  // Read as HTML, the text after <script src="a.js"/> is script text up to
  // the next end tag; read as XHTML, the element is empty and the markup
  // goes on. A script with content stays script text either way.
  const std::string t = "<script src=\"a.js\"/><a href=\"x\"><img src=\"y\"/>"
                        "<script>s = '<a href=\"w\">';</script><textarea/><a href=\"z\">";
  auto links = [&](LinkPass p, bool xhtml) {
    std::vector<std::string> v;
    for (const auto& o : ExtractLinks(t, p, false, xhtml)) v.push_back(o.link);
    return v;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(links(LinkPass::Href, true), (V{"x", "z"}));
  EXPECT_EQ(links(LinkPass::Src, true), (V{"a.js", "y"}));
  EXPECT_EQ(links(LinkPass::Href, false), (V{}));  // the textarea's text runs to the end
  EXPECT_EQ(links(LinkPass::Src, false), (V{"a.js"}));
}

TEST(LocalLinks, TellsLocalLinksFromOthers) {
  for (const char* l : {"http://x", "mailto:a", "javascript:x()", "$x", "a\\b", "%20", " .x",
                        "a';", "/CGI-bin/f", "", "'x'", "<?php", "//cdn.example.com/lib.js",
                        "page' + n + '.html", "a\"+b", "<%=a+b%>", "f(a+b)", "search.cgi",
                        "cgi-bin", "/cgi-bin/search.php", "cgi/form.pl", "formcgi?x=1",
                        "/cgi-bin/dwww/usr/share/doc/index.html", "search.cgi/results.html",
                        "../cgi-bin/view.pl/a.html", "cgi_local/tools/a.css",
                        "C:/site/x.html", "data:image/png,x", "1a:b.html", "{sitemap:loc}",
                        "://lists.example.org/x", "{{ app.app_url }}", "{% url 'hk_root' %}?s=1",
                        "{#url_list_domain#}", "img/{{ name }}.png"})
    EXPECT_FALSE(isLocalLink(l, "p.html")) << l;
  // A ":" after the first segment is part of the path, the query or the anchor.
  for (const char* l : {"x.html", "#top", "../a/b.gif", "/img/x.gif", "?a=1", "f.html#NULL:CAPS",
                        "#url:kbabel", "a/b:c.html", "p.html?to=x:y", "{x}/q.html", "a{b}#c.html",
                        "C++.html", "#label-A+Simple+Example", "find.html?q=a+b", "CGI.html#label-Overview",
                        "docs/cgi.html", "page.html?via=cgi", "CGI/Session.html#label-Overview",
                        "cgi-bin/logo.png"})
    EXPECT_TRUE(isLocalLink(l, "p.html")) << l;
  EXPECT_FALSE(isLocalLink("x.html", "menu.js"));
  EXPECT_FALSE(isLocalLink("x.html", "setup.vbs"));
}

// Template syntax in the path is looked for by name alone; what follows
// "?" or "#" names no file. An include folder's relative links may lead
// from the page that includes it; a link from the site's root never does,
// and a folder whose name merely holds "inc" is no include folder.
TEST(LocalLinks, WhichLinksAreLookedForByName) {
  const struct {
    const char* link;
    const char* folder;
    bool byNameOnly, byNameWhenMissing;
  } cases[] = {
      {"{x}/q.html", "", true, false},
      {"a[1].html", "", true, false},
      {"_notes/q.html", "", true, false},
      {"..<x>.html", "", true, false},
      {"../sax/Handler.html#ignorableWhitespace(char[],int,int)", "a/", false, false},
      {"page.php?ids[]=1", "", false, false},
      {"q.html#{id}", "", false, false},
      {"menu.html", "site/_includes/", false, true},
      {"../other/", "Inc/", false, true},
      {"menu.html", "a/INCLUDE/menus/", false, true},
      {"menu.html", ".incl/", false, true},
      {"/blog", "includes/", false, false},
      {"/docs/intro/", "inc/", false, false},
      {"menu.html", "docs/filtering/", false, false},
      {"about.html", "Princeton/", false, false},
      {"menu.html", "docs/includes-and-excludes/", false, false},
      {"a.html", "incoming/since/zinc/Lincoln/", false, false},
      {"a.html", "__inc/", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isNameOnlyLink(c.link), c.byNameOnly) << c.link;
    EXPECT_EQ(isIncludedPageLink(c.link, c.folder), c.byNameWhenMissing) << c.link << " in " << c.folder;
  }
  EXPECT_TRUE(isTemplateAnchor("{id}"));
  EXPECT_FALSE(isTemplateAnchor("ignorableWhitespace(char[],int,int)"));
}

TEST(LocalLinks, ResolvesLikeABrowserWithinTheWebFolder) {
  const struct {
    const char* link;
    const char* folder;
    const char* out;  // nullptr: above the web folder
  } cases[] = {
      {"q.html", "a/b/", "a/b/q.html"},     {"sub/q.html", "a/b/", "a/b/sub/q.html"},
      {"../q.html", "a/b/", "a/q.html"},    {"../../q.html", "a/b/", "q.html"},
      {"../q.html", "", nullptr},           {"../../q.html", "a/", nullptr},
      {"/x.html", "a/b/", "x.html"},        {"./q.html", "a/", "a/q.html"},
      {"../img/../x.gif", "a/", "x.gif"},   {"docs/", "", "docs"},
      {"../../../q.html", "a/b/", nullptr},
      // From the server's root a ".." stays there.
      {"/../x.html", "a/", "x.html"},     {"/a/../../x.html", "b/", "x.html"},
      {"/..", "a/", ""},
  };
  for (const auto& c : cases) {
    const auto r = resolveLinkPath(c.link, c.folder, "page.html");
    if (c.out)
      EXPECT_EQ(r.value_or("<none>"), c.out) << c.link << " from " << c.folder;
    else
      EXPECT_FALSE(r) << c.link << " from " << c.folder;
  }
  EXPECT_EQ(splitLink("p.php?id=2#a#b").path, "p.php");
  EXPECT_EQ(splitLink("p.php?id=2#a#b").anchor, "a#b");  // a fragment runs to the link's end
}

// Links to names beyond ASCII are what a server finds for a browser's
// request: each step decoded on its own, dot steps in any spelling.
TEST(LocalLinks, RequestsForNamesBeyondAsciiReachWhatTheServerFinds) {
  const struct {
    const char* path;
    const char* folder;
    const char* out;  // nullptr: no file can be reached
  } cases[] = {
      {"caf\xC3\xA9.html", "", "caf\xC3\xA9.html"},
      {"caf%C3%A9.html", "a/", "a/caf\xC3\xA9.html"},
      {"caf%c3%a9.html", "", "caf\xC3\xA9.html"},     // either case of hex digits
      {"caf%E9.html", "", "caf\xE9.html"},             // a Latin-1 name on disk
      {"%C3%A9t%C3%A9%202024/x.html", "", "\xC3\xA9t\xC3\xA9 2024/x.html"},
      {"%25C3.html", "", "%C3.html"},                 // decoded once, as the server does
      {"../%C3%A9.html", "a/b/", "a/\xC3\xA9.html"},
      {"%2e%2E/%C3%A9.html", "a/", "\xC3\xA9.html"},   // "%2e" steps are dot steps
      {"a/.%2e/%C3%A9.html", "", "\xC3\xA9.html"},
      {"%2e%2e.html", "", "...html"},                 // not a step of its own
      {"/%C3%A9.html", "a/b/", "\xC3\xA9.html"},
      {"..%2F%C3%A9.html", "a/", nullptr},             // an encoded "/" is no separator
      {"a%2Fb-%C3%A9.html", "", nullptr},
      {"%C3%A9%00.html", "", nullptr},
      {"%C3%A9-100%.html", "", nullptr},               // a "%" without its digits
      {"%C3%A9-%zz.html", "", nullptr},
      {"../%C3%A9.html", "", nullptr},                 // above the web folder
      {"%C3%A9.html", "50%off/", "50%off/\xC3\xA9.html"},  // the page's folder as on disk
  };
  for (const auto& c : cases) {
    const auto r = requestedFile(c.path, c.folder, "page.html");
    if (c.out)
      EXPECT_EQ(r.value_or("<none>"), c.out) << c.path << " from " << c.folder;
    else
      EXPECT_FALSE(r) << c.path << " from " << c.folder << ": " << r.value_or("");
  }
  for (const char* l : {"caf\xC3\xA9.html", "r%C3%A9sum%C3%A9.html", "caf%e9.html", "%80"})
    EXPECT_TRUE(namesBeyondAscii(l)) << l;
  for (const char* l : {"a%20b.html", "%7E", "%C", "%8", "100%", "plain.html"})
    EXPECT_FALSE(namesBeyondAscii(l)) << l;
  // The other reasons a link is not local still hold.
  EXPECT_TRUE(isLocalRequest("caf%C3%A9.html", "p.html"));
  for (const char* l : {"http://x/caf%C3%A9", "mailto:jos\xC3\xA9@x", "//h/caf%C3%A9", "a' + %C3%A9",
                        "cgi/%C3%A9"})
    EXPECT_FALSE(isLocalRequest(l, "p.html")) << l;
  EXPECT_FALSE(isLocalRequest("caf%C3%A9.html", "menu.js"));
}

TEST(Anchors, InPageTestFollowsCaseAndItsExemptions) {
  const struct {
    const char* page;
    const char* link;
    bool caseSensitive;
    bool fine;
  } cases[] = {
      {"<a name=\"intro\">", "#Intro", true, false},
      {"<a name=\"intro\">", "#Intro", false, true},
      {"<a NAME=\"Intro\">", "#Intro", true, true},
      {"<a NAME=\"Intro\">", "#Intro", false, true},
      {"", "#top", true, true},
      {"", "#TOP", false, true},
      {"", "#", true, true},
      {"", "#GRID", true, true},
      {"", "#part2.html", true, true},
      {"<h2 id=intro>", "#intro", true, true},
      // An id in capitals is a place as NAME= is; its value's case still counts.
      {"<A ID=\"GGG_DESTDIR\"></A>", "#GGG_DESTDIR", true, true},
      {"<A ID=GGG_DESTDIR>", "#GGG_DESTDIR", true, true},
      {"<A ID=\"GGG_DESTDIR\"></A>", "#ggg_destdir", true, false},
      {"<A ID=\"a b\"></A>", "#a b", true, true},
      {"<h2 id=intro class=x>", "#intro", true, true},
      {"<a name='intro'>", "#intro", true, true},
      {"<a uid=\"intro\">", "#intro", true, true},
      {"<a name=\"intro\">", "#nowhere", true, false},
      {"<a name=\"intro2\">", "#intro", true, false},
      // The value's character references are read, as the link's are.
      {"<h2 id=\"a&amp;b\">", "#a&b", true, true},
      {"<h2 id=\"a&amp;b\">", "#a&amp;b", true, true},
      {"<h2 id=\"a&amp;b\">", "#a&c", true, false},
      // They may stand for a bracket, a quote or a blank.
      {"<h3 id=\"&lt;code&gt;---example\">", "#<code>---example", true, true},
      {"<h3 id=\"say&quot;hi&quot;\">", "#say\"hi\"", false, true},
      {"<h3 id=\"&lt;code&gt;\">", "#<pre>", true, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(inPageAnchorFine(AnchorIndex(c.page), c.link, c.caseSensitive), c.fine)
        << c.page << " " << c.link << " case " << c.caseSensitive;
  // Among many names, each is found, and none that is only a prefix or an
  // extension of one.
  const AnchorIndex many("<h2 id=\"sec-b\"><h2 id=\"sec\"><a name=\"sec-ab\"><h2 id=\"Sec-A\"><h2 id=\"sec\">"
                         "<a NAME=\"Z\">");
  for (const char* link : {"#sec-b", "#sec", "#sec-ab", "#Sec-A", "#Z"})
    EXPECT_TRUE(inPageAnchorFine(many, link, true)) << link;
  for (const char* link : {"#se", "#sec-", "#sec-a", "#sec-abc", "#z", "#sec-c"})
    EXPECT_FALSE(inPageAnchorFine(many, link, true)) << link;
  for (const char* name : {"SEC-A", "sec-AB", "z"}) EXPECT_TRUE(targetAnchorFine(many, name)) << name;
  EXPECT_TRUE(targetAnchorFine(AnchorIndex("<a NAME=\"INTRO\">"), "intro"));
  // The top of a page, and fragments that name no element.
  for (const char* name : {"top", "TOP", "", ":~:text=hello", "sec:~:text=a"})
    EXPECT_TRUE(targetAnchorFine(AnchorIndex("<p id=\"sec\">"), name)) << name;
  EXPECT_FALSE(targetAnchorFine(AnchorIndex("<p id=\"sec\">"), "other:~:text=a"));
  for (const char* link : {"#:~:text=hello", "#sec:~:text=a"})
    EXPECT_TRUE(inPageAnchorFine(AnchorIndex("<p id=\"sec\">"), link, true)) << link;
  EXPECT_FALSE(inPageAnchorFine(AnchorIndex("<p id=\"sec\">"), "#other:~:text=a", true));
  EXPECT_TRUE(targetAnchorFine(AnchorIndex("<dt id=\"c.&#64;alias\">"), "c.@alias"));
  EXPECT_TRUE(targetAnchorFine(AnchorIndex("<h3 id=\"&lt;aname&gt;\">"), "<aname>"));
  // Names that hold blanks and quotes are values like any other.
  EXPECT_TRUE(targetAnchorFine(AnchorIndex("<a name=\"a b\">"), "a b"));
  EXPECT_FALSE(targetAnchorFine(AnchorIndex("<a name=\"a bc\">"), "a b"));
  EXPECT_TRUE(targetAnchorFine(AnchorIndex("<a id='say \"hi\"'>"), "say \"hi\""));
  // An unquoted value ends at white space or ">"; one that runs over the
  // next "name=" is more of the same.
  EXPECT_TRUE(targetAnchorFine(AnchorIndex("<a name=x\ty>"), "x"));
  EXPECT_TRUE(targetAnchorFine(AnchorIndex("<a name=a=b>"), "a=b"));
  EXPECT_FALSE(targetAnchorFine(AnchorIndex("<a name=name=x>"), "name=x"));
  EXPECT_TRUE(targetAnchorFine(AnchorIndex("<a name=name=x>"), "x"));
  // A source listing's lines from one to another: both must be named.
  const AnchorIndex lines("<span id=\"88\">88</span>\n<span id=\"89\">89</span>\n<span id=\"90\">90</span>");
  for (const char* name : {"88-90", "89-89", "88"}) EXPECT_TRUE(targetAnchorFine(lines, name)) << name;
  for (const char* name : {"88-91", "87-90", "88-", "-90", "88-90-91", "a-90"})
    EXPECT_FALSE(targetAnchorFine(lines, name)) << name;
  EXPECT_TRUE(inPageAnchorFine(lines, "#88-90", true));
  EXPECT_FALSE(inPageAnchorFine(lines, "#88-99", true));
  // A place named by two numbers is that place, whether or not the page
  // also names either number; a range is read only for a name none bears.
  for (const char* page : {"<h2 id=\"2019-2020\">", "<a name=\"1-2\">", "<a NAME=\"1-2\">",
                           "<span id=\"1\"><h2 id=\"1-2\">"}) {
    const AnchorIndex named(page);
    const std::string name = text::containsBytes(page, "2019") ? "2019-2020" : "1-2";
    EXPECT_TRUE(inPageAnchorFine(named, "#" + name, true)) << page;
    EXPECT_TRUE(inPageAnchorFine(named, "#" + name, false)) << page;
    EXPECT_TRUE(targetAnchorFine(named, name)) << page;
  }
  EXPECT_FALSE(inPageAnchorFine(AnchorIndex("<h2 id=\"2019-2021\">"), "#2019-2020", true));
  EXPECT_FALSE(targetAnchorFine(AnchorIndex("<span id=\"1\">"), "1-2"));
}

TEST(Anchors, APageThatSendsTheBrowserOnNamesWhere) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"<html><head><meta http-equiv=\"refresh\" content=\"0;URL=../../core/trait.T.html\">"
       "</head><body></body></html>", "../../core/trait.T.html"},
      {"<META HTTP-EQUIV=Refresh CONTENT=\"0; url='new.html?x=1#top'\">", "new.html"},
      {"<meta content=\"0, moved.html\" http-equiv=\"refresh\">", "moved.html"},
      // Later, elsewhere, or no page at all.
      {"<meta http-equiv=\"refresh\" content=\"5;URL=new.html\">", std::nullopt},
      {"<meta http-equiv=\"refresh\" content=\"0;URL=https://example.com/new.html\">", std::nullopt},
      {"<meta http-equiv=\"refresh\" content=\"0;URL=/docs/new.html\">", std::nullopt},
      {"<meta http-equiv=\"refresh\" content=\"30\">", std::nullopt},
      {"<meta http-equiv=\"content-type\" content=\"text/html\">", std::nullopt},
      // A refresh shown in the text of a page sends nobody anywhere.
      {"<head></head><body><pre>&lt;meta http-equiv=\"refresh\" content=\"0;URL=a.html\"></pre>",
       std::nullopt},
  };
  for (const auto& [page, to] : cases) EXPECT_EQ(forwardedTo(page), to) << page;
}

TEST(BrokenLinkReport, SortsMergesAndCountsEntries) {
  auto e = [](const char* link) { return brokenLinkEntry(" href=", link); };
  std::vector<std::string> in = {e("b.html"), e("A.html"), e("a.html"), e("c 1 .html"),
                                 e("c 1 .html"), "", e("b.html"), e("b.html")};
  const auto out = mergeBrokenLinkEntries(in);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].text, R"( Found 2 broken links:  href="A.html")");
  EXPECT_EQ(out[1].text, R"( Found 3 broken links:  href="b.html")");
  EXPECT_EQ(out[2].text, R"( Found 2 broken link:   href="c 1 .html")");  // holds " 1 "
  std::vector<std::string> twelve(12, brokenLinkEntry(" src=", "http://x/"));
  const auto merged = mergeBrokenLinkEntries(twelve);
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(merged[0].text, R"( Found 12 broken links:  src="http://x/")");
  EXPECT_TRUE(merged[0].bold);
  EXPECT_TRUE(mergeBrokenLinkEntries({"", ""}).empty());
}

}  // namespace
}  // namespace trimora::links
