// A web folder made of the names and pages people really have, reached
// through a symbolic link, run through the real processing run with one
// and with eight workers for each of the three functions: no file is lost
// or emptied, no block a page never closes is touched, the exclusion list
// holds, and the web folder itself is left as it was.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "checkers/WholeRun.h"
#include "processing/RunPaths.h"
#include "rerozovar/images/ImageTestSupport.h"
#include "rerozovar/OptimizeModule.h"
#include "rerozovar/images/Jpeg.h"
#include "support/ListingFaults.h"
#include "support/NamedPipes.h"

namespace trimora {
namespace {

namespace fs = std::filesystem;

// The duplicates an optimize run with the settings leaves, on one worker
// and on eight.
std::vector<std::map<std::string, std::string>> optimizedOnOneAndEight(testing::Site& site, Settings s) {
  std::vector<std::map<std::string, std::string>> duplicates;
  for (int workers : {1, 8}) {
    s.set("WorkerThreads", static_cast<long long>(workers));
    duplicates.push_back(testing::runWhole(site, s, testing::webFolderRun(site, RunFunction::Optimize)).duplicate);
  }
  return duplicates;
}

// Text that must reach every copy byte for byte: the rest of a page after
// a block that is never closed, and the contents of blocks closed as
// browsers accept it.
struct Kept {
  std::string file, text;
  bool atEnd = false;  // the page ends with it: nothing was added after it either
};

struct HostileSite {
  testing::Site site{"Sites/real shop"};
  std::string link;  // the web folder as the user named it: a link to the real folder
  std::vector<std::string> excluded;  // files the exclusion list names, below the web folder
  std::vector<Kept> kept;
  // Pages every checker finds a problem in, so each one read leaves a row.
  std::vector<std::string> flawedPages;

  HostileSite() {
    link = site.root + "Sites/Shop";
    EXPECT_EQ(::symlink((site.root + "Sites/real shop").c_str(), link.c_str()), 0);
    const std::string flaw = "<b><a href=\"missing.html\">x</a>";
    auto page = [&](const std::string& rel, const std::string& text) {
      site.file("Sites/real shop/" + rel, text);
      flawedPages.push_back(rel);
    };
    page("index.html",
         "<html><head><script src=\"//cdn.example.com/lib.js\"></script></head>\r\n"
         "<body>  <p>Hello   there</p>\r\n\r\n" + flaw + "</body></html>\r\n");
    page("photo.jpg.htm", "<p>a   photo</p>\r\n" + flaw);
    page("Docs/ABOUT.HTML", "<P>About   us</P>\r\n" + flaw);
    page("news/my page.html", "<p>spaced   name</p>" + flaw);
    page("caf\xC3\xA9/\xC3\xBCn\xC3\xAF.html", "<p>\xC3\xA9t\xC3\xA9   </p>" + flaw);
    page("only-blanks.html", "   \r\n\t\t  \r\n" + flaw);

    // A page that ends in a block it never closes: `before`, the flaw, the block.
    auto endsOpen = [&](const std::string& rel, const std::string& before,
                        const std::string& block) {
      page(rel, before + flaw + block);
      kept.push_back({rel, block, true});
    };
    endsOpen("unclosed-script.html", "<p>a   b</p>\r\n",
             "<script>var s = \"a    b\";\r\n\t\tvar t = 'x\t\ty';\r\n");
    endsOpen("unclosed-pre.html", "<p>x  </p>", "<pre>  keep    this\r\n\t\tand   this\r\n\r\n");
    endsOpen("unclosed-style.htm", "", "<style> p { margin :    0 }\r\n\t\t");
    // Server code never closed: in a markup page the rest of the page; in
    // a PHP page (whose code may run to its end) its strings. (The server
    // closes that code at the end of the file, and no bold is counted off
    // .htm pages: the tag check's flaw there is the division left open.)
    endsOpen("unclosed-server.html", "<p>q   r</p>", "<? echo \"a    b\";\r\n\t\t");
    page("unclosed.php", "<html><div><p>q   r</p>" + flaw + "<?php echo \"a    b\";\r\n\t\t");
    kept.push_back({"unclosed.php", "echo \"a    b\";"});
    // PHP pages are never cut into blocks: their markup must come through
    // the code route unchanged, with server code in it or none at all.
    // (Each shows "<html>", without which the tag checker leaves it alone.)
    const std::string phpPre =
        "<pre>  keep    this\r\n\r\n\r\n# heading\r\n// note\r\n#\r\n#\r\n\tend";
    endsOpen("unclosed-pre.php", "<html><p>x  </p>", phpPre);
    endsOpen("unclosed-textarea.php", "<?php echo 1; ?>\r\n<html>",
             "<textarea>\r\n// x\r\n\r\n\r\n\ty");
    endsOpen("unclosed-script.php", "<html>", "<script>var s = \"a    b\"; // c\r\n\r\n\r\n");
    endsOpen("unclosed-style.php", "<html>", "<style> p { margin :    0 }  /* c */");
    // A heredoc and a string that hold preformatted text, then a <pre> of
    // the page's own.
    const std::string heredoc = "$h = <<<EOT\r\n<pre>\r\n\r\n\r\n  a    b\r\nEOT;\r\n";
    endsOpen("heredoc.php", "<?php\r\n" + heredoc + "echo $h;\r\n?>\r\n<html>", phpPre);
    kept.push_back({"heredoc.php", heredoc});
    const std::string phpString = "\"<pre>\r\n\r\n\r\n  a    b\"";
    endsOpen("string.php", "<?php\r\n$s = " + phpString + ";\r\necho $s; ?><html>", phpPre);
    kept.push_back({"string.php", phpString});
    // An ASP page without server code, not markup enough to be cut.
    const std::string aspPre = "<pre>\r\n'Tis the season\r\n\r\n\r\n\tend";
    site.file("Sites/real shop/unclosed-pre.asp", "<p>x</p>\r\n" + aspPre);
    kept.push_back({"unclosed-pre.asp", aspPre, true});
    page("end-tags.html", flaw + "<pre>a    b\t\tc</pre\n><script>var x = \"c    d\";</script >");
    kept.push_back({"end-tags.html", "a    b\t\tc"});
    kept.push_back({"end-tags.html", "\"c    d\""});  // the script's code may be compacted

    site.file("Sites/real shop/js/jquery.pngFix.js",
              "var fix = function () {\r\n  return 'a    b';\r\n};\r\n");
    site.file("Sites/real shop/css/site.css", "a  {  color : red ; }\r\n");
    site.file("Sites/real shop/empty.html", "");
    site.file("Sites/real shop/README", "not a web file\n");
    fs::create_directories(site.root + "Sites/real shop/img");
    fs::copy_file(std::string(TRIMORA_FIXTURES) + "/pipeline/site/img/logo.png",
                  site.root + "Sites/real shop/img/logo.png");

    for (const char* rel : {"private/secret.html", "private/deep/er/x.html", "drafts.html"}) {
      site.file("Sites/real shop/" + std::string(rel), "<p>not   for   anyone</p>" + flaw);
      excluded.push_back(rel);
    }
  }

  std::string realFolder() const { return site.root + "Sites/real shop"; }

  Settings settings(int workers) const {
    Settings s = testing::runSettings();
    s.set("FileExtensions", std::vector<std::string>{".html", ".htm", ".php", ".asp", ".css",
                                                     ".js", ".jpg", ".png"});
    s.set("WorkerThreads", static_cast<long long>(workers));
    s.set("ExcludedFolders", std::string("private\ndrafts.html\n"));
    s.set("NestedFolders", true);
    s.set("ExternalLinkChecking", false);
    return s;
  }
  RunInput input(RunFunction function) const {
    RunInput in = testing::webFolderRun(site, function);
    in.webFolderPath = link + "/";
    in.webFolders = {{"Shop", link + "/"}};
    return in;
  }
};

bool isExcluded(const HostileSite& h, const std::string& rel) {
  for (const auto& e : h.excluded)
    if (e == rel) return true;
  return false;
}

// The rows that name the file (cell 0 ends with its path below the web folder).
int rowsNaming(const testing::WholeRunResult& r, const std::string& rel) {
  int n = 0;
  for (const auto& row : r.rows) {
    const std::string& c = row.cells.empty() ? std::string() : row.cells[0];
    if (c.size() >= rel.size() && c.compare(c.size() - rel.size(), rel.size(), rel) == 0) ++n;
  }
  return n;
}

TEST(HostileSite, EveryFunctionReadsEveryFileAndLosesNone) {
  HostileSite h;
  const auto before = testing::tree(h.realFolder());
  const std::string dup = "Shop/";

  for (const testing::NamedFunction& c : testing::kAllFunctions) {
    SCOPED_TRACE(c.name);
    const auto one = testing::runWhole(h.site, h.settings(1), h.input(c.function));
    const auto many = testing::runWhole(h.site, h.settings(8), h.input(c.function));
    EXPECT_EQ(one.ending, RunEndReport::Ending::Finished);
    EXPECT_TRUE(one.messages.empty()) << one.messages.front();
    testing::expectSameRuns(one, many);
    EXPECT_EQ(testing::tree(h.realFolder()), before) << "the web folder is never written";

    for (const auto& [rel, bytes] : before) {
      SCOPED_TRACE(rel);
      if (rel == "README") continue;  // not a web file: the duplicate job copies it
      const auto copy = one.duplicate.find(dup + RunPaths::duplicateRelPath(rel));
      if (c.function == RunFunction::Optimize) {
        // Every web file has its copy; none that held something is empty.
        ASSERT_NE(copy, one.duplicate.end());
        if (!bytes.empty()) {
          EXPECT_FALSE(copy->second.empty());
        }
        if (isExcluded(h, rel)) {
          EXPECT_TRUE(copy->second == bytes) << "excluded: copied as read";
        }
      } else if (copy != one.duplicate.end()) {
        EXPECT_FALSE(copy->second.empty());
      }
    }
    // Excluded files are never checked or optimized, though the web folder
    // was reached through a link.
    for (const auto& rel : h.excluded) {
      if (c.function == RunFunction::Optimize)
        EXPECT_EQ(rowsNaming(one, RunPaths::duplicateRelPath(rel)), 1);
      else
        EXPECT_EQ(rowsNaming(one, rel), 0) << rel;
    }
    // Each page a checker reads gives it a row: every page was read.
    if (c.function != RunFunction::Optimize) {
      for (const auto& rel : h.flawedPages)
        EXPECT_GE(rowsNaming(one, RunPaths::duplicateRelPath(rel)), 1) << rel;
    }
    // What a block never closed holds, or a block closed as browsers read it.
    for (const Kept& k : h.kept) {
      const auto copy = one.duplicate.find(dup + k.file);
      if (copy == one.duplicate.end()) continue;
      EXPECT_NE(copy->second.find(k.text), std::string::npos) << k.file << ":\n" << ::testing::PrintToString(copy->second);
      if (k.atEnd) {
        EXPECT_TRUE(copy->second.ends_with(k.text)) << k.file;
      }
    }
    for (const auto& row : one.rows)
      for (const auto& cell : row.cells)
        EXPECT_EQ(cell.find("cdn.example.com"), std::string::npos) << "another host's link";
  }
}

TEST(HostileSite, EachPagesRowAndTheRunsTotalGiveWhatItsCopyLost) {
  // Pages written as read after their waste white space went (their
  // blocks cannot be told from their markup) among the others.
  HostileSite h;
  h.site.file("Sites/real shop/open-script.html",
              "<p>a</p>\r\n\r\n\r\n    <b>x</b>\r\n<script>var s = 1;\r\n");
  const auto before = testing::tree(h.realFolder());
  Settings s = h.settings(1);
  s.set("RemoveSpace", true);
  const auto one = testing::runWhole(h.site, s, h.input(RunFunction::Optimize));
  s.set("WorkerThreads", 8LL);
  testing::expectSameRuns(one, testing::runWhole(h.site, s, h.input(RunFunction::Optimize)));

  long long lost = 0;
  for (const auto& [rel, bytes] : before) {
    if (rel == "README" || isExcluded(h, rel)) continue;
    SCOPED_TRACE(rel);
    const std::string label = "Shop/" + RunPaths::duplicateRelPath(rel);
    const auto row = std::find_if(one.rows.begin(), one.rows.end(),
                                  [&](const LogListRow& r) { return r.cells.at(0) == label; });
    ASSERT_NE(row, one.rows.end());
    const long long copy = static_cast<long long>(one.duplicate.at(label).size());
    const long long saved = std::max(0LL, static_cast<long long>(bytes.size()) - copy);
    EXPECT_EQ(row->cells.at(1), OptimizeModule::FormatBytesSaved(saved));
    if (rel == "open-script.html") EXPECT_EQ(saved, 3);
    lost += saved;
  }
  const auto summary = std::find_if(one.rows.begin(), one.rows.end(), [](const LogListRow& r) {
    return r.cells.at(0).starts_with("Original Total Size");
  });
  ASSERT_NE(summary, one.rows.end());
  EXPECT_EQ(summary->cells.at(1), std::to_string(lost));
}

TEST(HostileSite, FilesWhoseBytesAreNoTextReachTheCopyAsTheyAre) {
  // A picture saved under a page's name and a download named like a page,
  // whose bytes hold what a tag check would take for an image tag.
  testing::Site site;
  const std::string png = testing::Site::read(std::string(TRIMORA_FIXTURES) + "/pipeline/site/img/logo.png");
  site.file("Sites/Shop/pic.htm", png);
  const std::string download = std::string("MZ\x90\0\x03\0 <img src=\"pic.htm\"> <b>\r\n\r\n  x", 32);
  site.file("Sites/Shop/setup.html", download);
  site.file("Sites/Shop/index.html", "<p>a    b</p>\r\n");
  Settings s = testing::runSettings();
  s.set("RemoveSpace", true);
  for (const testing::NamedFunction& c : testing::kAllFunctions) {
    SCOPED_TRACE(c.name);
    const auto r = testing::runOnOneAndEight(site, s, c.function);
    std::map<std::string, std::string> results;
    for (const auto& row : r.rows) results[row.cells.at(0)] = row.cells.at(1);
    if (c.function == RunFunction::Optimize) {
      EXPECT_TRUE(r.duplicate.at("Shop/pic.htm") == png);
      EXPECT_TRUE(r.duplicate.at("Shop/setup.html") == download);
      EXPECT_EQ(results["Shop/pic.htm"], "(kept: not text, a PNG image)");
      EXPECT_EQ(results["Shop/setup.html"], "(kept: not text, it holds NUL bytes)");
      EXPECT_NE(r.duplicate.at("Shop/index.html"), "<p>a    b</p>\r\n") << "pages are optimized";
    } else {
      // No page to a check: nothing reported of them, nothing written into them.
      EXPECT_EQ(results.count("Shop/pic.htm") + results.count("Shop/setup.html"), 0u);
      EXPECT_EQ(r.duplicate.count("Shop/pic.htm") + r.duplicate.count("Shop/setup.html"), 0u);
    }
  }
}

TEST(HostileSite, ACheckThatReadsNothingFindsNoProblemsInNothing) {
  testing::Site site;
  site.file("Sites/Shop/private/a.html", "<b>");
  site.file("Sites/Shop/drafts.html", "<b>");
  Settings s = testing::runSettings();
  s.set("ExcludedFolders", std::string("private\ndrafts.html\n"));
  for (const RunFunction f : {RunFunction::CheckTags, RunFunction::CheckLinks}) {
    for (int workers : {1, 8}) {
      s.set("WorkerThreads", static_cast<long long>(workers));
      const auto r = testing::runWhole(site, s, testing::webFolderRun(site, f));
      ASSERT_EQ(r.rows.size(), 1u);
      EXPECT_EQ(r.rows[0].cells.at(0), "- No web files were found -");
      EXPECT_EQ(r.rows[0].cells.at(1), "");
    }
  }
}

// Sound pages as real sites write them give the tag check nothing to
// report; a broken one among them keeps its rows.
TEST(HostileSite, SoundPagesGiveNoTagRows) {
  testing::Site site;
  auto page = [&](const std::string& rel, const std::string& body) {
    site.file("Sites/Shop/" + rel,
              "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\">\r\n<html><head>"
              "<title>t</title><meta charset=\"utf-8\" /></head><body>\r\n" + body +
                  "\r\n</body></html>\r\n");
  };
  // A template's tag inside a quoted value, an address ending in "/".
  page("labels.html", "<p><a href=\"#r\" title=\"<site:label name='reply' />\">r</a><br />"
                      "<a href=http://example.com/>home</a></p>");
  // End tags escaped in script text.
  page("scripts.html", "<script>var end = \"<\\/script>\";</script>\r\n"
                       "<script>document.write('<script src=\"a.js\"><\\/script>');</script>"
                       "<div><img src=\"a.gif\" alt=\"\" width=\"1\" height=\"1\" /></div>");
  // Void elements written as pairs; a template's tag with its own quotes
  // inside a value, at its start or among its words.
  page("pairs.html", "<p>a<br></br>b</p><object data=\"m.swf\"><param name=\"q\" value=\"1\">"
                     "</param></object>");
  page("values.html", "<div class=\"frame <site:var name=\"env:c\" />\"><a href=\"#\" "
                      "title=\"<site:label name=\"edit\" />\">e</a></div>");
  // Tag names in a comment and in a link's fragment.
  page("names.html", "<div><!-- a <section> is a subsection of <body>, <td> --></div>"
                     "<a href=\"core.html#<satisfyall>\">SatisfyAll</a>");
  // An HTML page with optional end tags left out and an inline drawing.
  site.file("Sites/Shop/icons.html",
            "<!DOCTYPE html>\n<html><body><ul><li>a<li>b</ul><p>c\n"
            "<svg viewBox=\"0 0 8 8\" xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0h8\"/></svg>\n");
  // A page's own elements, whose names begin with those of void ones.
  page("own.html", "<brand-logo><b>Shop</b></brand-logo><metadata>m</metadata>");
  page("broken.html", "<div><b>x</div><script>a();");
  // A script with a source, written as an empty XML element, before one
  // whose string holds a tag.
  page("empty.html", "<script type=\"text/javascript\" src=\"a.js\"/>\r\n"
                     "<script type=\"text/javascript\">//<![CDATA[\r\nvar s = \"<div>\";\r\n//]]></script>");
  // A generated manual's declaration listing, whose code element ends after
  // its preformatted block.
  page("class.Context.html", "<pre><code>final class Context : Object {\r\n}</pre></code>\r\n"
                             "<p><code>Context</code> launches an application.</p>");
  // A frame's fallback text, which no browser reads as markup.
  page("frames.html", "<iframe src=\"labels.html\">Shown without <b>frames</iframe>");
  // An application's bindings compare with "<" in their values.
  site.file("Sites/Shop/app.html",
            "<!DOCTYPE html>\n<html><body><div id=\"app\"><p v-if=\"count<b\">{{ count }}</p>\n"
            "<span x-show=\"a<i\">s</span><img alt=\"\" title=\"n<u\" src=\"a.gif\">"
            "<video controls><source src=\"a.mp4\" type=\"video/mp4\"></video>"
            "<textarea name=\"embed\"><b>paste this</textarea>"
            "</div></body></html>\n");
  Settings s = testing::runSettings();
  for (int workers : {1, 8}) {
    s.set("WorkerThreads", static_cast<long long>(workers));
    const auto r = testing::runWhole(site, s, testing::webFolderRun(site, RunFunction::CheckTags));
    std::vector<std::string> rows;
    for (const auto& row : r.rows) rows.push_back(row.cells.at(0) + "|" + row.cells.at(1));
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "Shop/broken.html| Found    1 incomplete <script>  </script> tag pair",
                        "Shop/broken.html| Found    1 incomplete <b>  </b> tag pair",
                        "Shop/broken.html| Found    1 incomplete <script  </script tag pair"}));
  }
}

// ------------------------------------------------------------------------
// Special files, and pages that ask for their text to be kept: a named
// pipe and a socket where an image or a page is looked for, client-side
// templates, an XHTML page whose scripts and styles are CDATA sections,
// SVG text, styled text and a code listing whose style sheet keeps its
// lines' blanks, an attribute value with a blank line, and PHP pages whose
// heredocs and HTML comments hold "?>" or code that runs.

struct KeepingSite {
  testing::Site site;
  std::vector<std::string> pipes;
  int socketFd = -1;
  std::vector<Kept> kept;  // every byte of each in the optimized copy

  KeepingSite() {
    const std::string web = "Sites/Shop/";
    site.file(web + "index.html",
              "<html><body>\n<img src=\"img/logo.png\"> <img src=\"pipe.png\">\n"
              "<a href=\"pipe.html#top\">p</a> <a href=\"sock.html\">s</a>\n</body></html>\n");
    fs::create_directories(site.web + "img");
    fs::copy_file(std::string(TRIMORA_FIXTURES) + "/pipeline/site/img/logo.png",
                  site.web + "img/logo.png");
    for (const char* name : {"pipe.png", "pipe.html"}) {
      pipes.push_back(site.web + name);
      EXPECT_TRUE(testing::makeNamedPipe(pipes.back()));
    }
    socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (site.web + "sock.html").c_str());
    EXPECT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    const std::string tpl = "<script type=\"text/x-template\" id=\"row\">\n<h2>  {{ title }}  </h2>\n"
                            "<pre>\n    indented\n</pre>\n<!-- part -->\n</script>";
    const std::string json = "<script type=\"application/ld+json\">\n{ \"a\" :  1 }\n</script>";
    page("templates.html", "<html><head>\n" + tpl + "\n" + json +
                               "\n<script>\n  // c\n  var a  =  1;\n</script>\n</head><body><p>x</p></body></html>\n",
         {tpl, json});
    const std::string svgText = "<text xml:space=\"preserve\">  two   blanks\t<tspan> x </tspan></text>";
    page("svg.html", "<html><body>\n<svg>\n  " + svgText + "\n</svg>\n</body></html>\n", {svgText});
    // Text copied from an office program keeps its blanks by a style.
    const std::string styled = "<span style=\"white-space:pre-wrap\">Total:    12\n\n    items</span>";
    page("letter.html", "<html><body>\n<p>Dear   reader,</p> " + styled + "\n</body></html>\n", {styled});
    // A code listing whose lines keep their blanks by the site's style sheet.
    site.file(web + "code.css", "div.fragment { margin: 0 }\ndiv.line { white-space: pre-wrap; }\n");
    const std::string line = "<div class=\"line\"><span class=\"lineno\">   9</span>    b();</div>";
    page("listing.html",
         "<html><head><link rel=\"stylesheet\" href=\"code.css\"></head><body>\n"
         "<div class=\"fragment\">\n" + line + "\n</div>\n</body></html>\n", {line});
    // A tooltip shows its blank line.
    const std::string tip = "<acronym title=\"Unstable:\n\nmay change\">U</acronym>";
    page("glossary.html", "<html><body>\n<p>" + tip + "</p>\n\n<p>x</p>\n</body></html>\n", {tip});
    page("page.html",
         "<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
         "<script type=\"text/javascript\">\n//<![CDATA[\nvar c = 1 < 2 && 3 > 2;\n//]]>\n</script>\n"
         "<style type=\"text/css\">\n/* <![CDATA[ */\np > a { color: red; }\n/* ]]> */\n</style>\n"
         "</head><body><p>x</p></body></html>\n",
         {});
    const std::string heredoc = "$xml = <<<XML\n<?xml version=\"1.0\"?>\n<config>\n"
                                "\t<!-- keep this comment -->\n\n\t<item>  a  </item>\n</config>\nXML;\n";
    const std::string nowdoc = "$head = <<<'PHP'\n<?php exit()?>\n\ttabbed\tline\n\nPHP;\n";
    page("install.php", "<?php\n" + heredoc + nowdoc + "echo $xml;\n?>\n<html>\n<p>  hi  </p>\n</html>\n",
         {heredoc, nowdoc});
    const std::string commented = "<!-- <li><?php echo \"\t-->\"; ?></li> -->";
    page("sidebar.php", "<html><ul>\n" + commented + "\n<li>x</li>\n</ul></html>\n", {commented});
    // A backtick in a regular expression opens no template, and a "/" after
    // the head of a for opens a regular expression.
    const std::string gap = "`#block {\n\t\tgap: ${x};\n\t}`";
    const std::string fence = "/^ {0,3}\\|/";
    page("js/blocks.js",
         "var code = { regExp: /^```$/ };\nvar css = " + gap + ";\n"
         "for (i = 0; i < n; ++i) " + fence + ".test(rows[i]);\n",
         {gap, fence});
    // An escaped colon ends a class name; the blank after it parts two selectors.
    page("css/names.css", ".sm\\: .wide {\n  width : 100% ;\n}\n", {".sm\\: .wide"});
  }
  ~KeepingSite() {
    if (socketFd >= 0) ::close(socketFd);
  }

  void page(const std::string& rel, const std::string& text, std::vector<std::string> keep) {
    site.file("Sites/Shop/" + rel, text);
    for (std::string& k : keep) kept.push_back({rel, std::move(k)});
  }

  Settings settings(int workers) const {
    Settings s = testing::runSettings();
    s.set("FileExtensions", std::vector<std::string>{".html", ".php", ".png", ".js", ".css"});
    s.set("WorkerThreads", static_cast<long long>(workers));
    s.set("AddWHAttributesToOpt", true);
    s.set("AddMissingWHAttributes", true);
    return s;
  }

  // The run, let go (and failing) if it waits on a pipe.
  testing::WholeRunResult run(RunFunction function, int workers) {
    testing::WholeRunResult r;
    EXPECT_TRUE(testing::endsWithoutWaitingOn(pipes, [&] {
      r = testing::runWhole(site, settings(workers), testing::webFolderRun(site, function));
    })) << "the run waited on a named pipe";
    return r;
  }
};

TEST(HostileSite, SpecialFilesAreRefusedAndPagesKeepWhatTheyAskToKeep) {
  KeepingSite k;
  for (const testing::NamedFunction& c : testing::kAllFunctions) {
    SCOPED_TRACE(c.name);
    const auto one = k.run(c.function, 1);
    const auto many = k.run(c.function, 8);
    EXPECT_EQ(one.ending, RunEndReport::Ending::Finished);
    EXPECT_TRUE(one.messages.empty()) << one.messages.front();
    testing::expectSameRuns(one, many);
    // Passed over for what they are, as links are: nothing failed.
    EXPECT_EQ(one.failedItems, 0);
    EXPECT_EQ(many.failedItems, 0);

    // The pipe and the socket a page stands for get a row that says why;
    // the pipe an image stands for too, where images are read at all.
    std::vector<std::pair<std::string, std::string>> refused = {
        {"pipe.html", "a named pipe"}, {"sock.html", "a socket"}};
    if (c.function == RunFunction::Optimize) refused.push_back({"pipe.png", "a named pipe"});
    for (const auto& [name, kind] : refused) {
      const std::string& rel = name;  // a binding the lambda can take
      const auto row = std::find_if(one.rows.begin(), one.rows.end(), [&](const LogListRow& r) {
        return !r.cells.empty() && r.cells[0].ends_with(rel);
      });
      ASSERT_NE(row, one.rows.end()) << rel;
      EXPECT_EQ(row->cells.at(1), "Not handled: the file could not be read (" + kind +
                                      ", not a plain file)");
    }
    for (const auto& row : one.rows)
      EXPECT_EQ(row.cells.size() > 1 ? row.cells[1].find("(error") : std::string::npos,
                std::string::npos) << row.cells[0];

    if (c.function == RunFunction::CheckTags) {
      // The image that can be measured is sized; the pipe's is left alone.
      const std::string& index = one.duplicate.at("Shop/index.html");
      const std::size_t pipe = index.find("<img src=\"pipe.png\"");
      ASSERT_NE(pipe, std::string::npos) << index;
      EXPECT_EQ(index.substr(pipe, index.find('>', pipe) - pipe).find("width"), std::string::npos);
      EXPECT_NE(index.find("width=64 height=64"), std::string::npos) << index;
    }
    if (c.function != RunFunction::Optimize) continue;
    for (const Kept& kept : k.kept) {
      const std::string& copy = one.duplicate.at("Shop/" + kept.file);
      EXPECT_NE(copy.find(kept.text), std::string::npos) << kept.file << ":\n" << copy;
    }
    // Every "<" and ">" of the XHTML page's code stands in a CDATA section.
    const std::string& xhtml = one.duplicate.at("Shop/page.html");
    for (const char* code : {"1 < 2", "p > a"}) {
      const std::size_t at = xhtml.find(code);
      ASSERT_NE(at, std::string::npos) << code << "\n" << xhtml;
      const std::size_t open = xhtml.rfind("<![CDATA[", at), close = xhtml.rfind("]]>", at);
      EXPECT_TRUE(open != std::string::npos && (close == std::string::npos || close < open))
          << code << "\n" << xhtml;
      EXPECT_NE(xhtml.find("]]>", at), std::string::npos) << code;
    }
    EXPECT_EQ(one.duplicate.count("Shop/pipe.html") + one.duplicate.count("Shop/pipe.png"), 0u);
  }
}

// ------------------------------------------------------------------------
// Pages as documentation generators write them: a table whose body rows
// follow its head rows with no body start tag, definitions followed by
// text or a paragraph, a line break written as XHTML "<br></br>", runs of
// monospace grammar lines parted by two empty paragraphs side by side. An
// optimized copy keeps every row, definition and paragraph where a browser
// put it in the original, both of the breaks a browser reads there, and a
// paragraph between the runs, so their lines stay apart.

TEST(HostileSite, OptimizedTablesAndDefinitionListsKeepTheirShape) {
  testing::Site site;
  site.file("Sites/Shop/manual.html",
            "<html><body>\n<table>\n<thead><tr><th>Territory</th></tr></thead>\n"
            "<tr><td>Europe</td></tr>\n</table>\n"
            "<dl><dt>one</dt>\n<dd>first</dd>\nnote<dt>two</dt>\n<dd>second</dd>\n"
            "<p>after</p></dl>\n<p>Call<br></br>us</p>\n"
            "<tt>&lt;space&gt; &rarr; &lt;blank&gt;*</tt><p>\n\n</p>\n<p>\n\n</p>\n"
            "<tt>&lt;name&gt; &rarr; &lt;letter&gt;+</tt>\n</body></html>\n");
  Settings s = testing::runSettings();
  for (const auto& duplicate : optimizedOnOneAndEight(site, s)) {
    const std::string& copy = duplicate.at("Shop/manual.html");
    for (const char* kept :
         {"</th></tr></thead><tr>", "first</dd>", "second</dd><p>after", "Call<br></br>us",
          "*</tt><p></p><tt>"})
      EXPECT_NE(copy.find(kept), std::string::npos) << kept << "\n" << copy;
    // Where the next tag closes the element, its end tag still goes.
    EXPECT_EQ(copy.find("one</dt>"), std::string::npos) << copy;
  }
}

// ------------------------------------------------------------------------
// A page of a server-side template engine, as web frameworks ship their
// admin pages and views: its statements and output tags ("{% %}", "{{ }}",
// "<% %>", and an ASP page's code), in the markup and in its script and
// style, reach the copy as written (the engine looks the translation up by the string as it stands,
// reads "a==b" as no comparison, and "x = 1 y = 2" as no two statements),
// while the markup and code around them are optimized.

TEST(HostileSite, ServerTemplateTagsReachTheCopyAsWritten) {
  testing::Site site;
  const std::string tags[] = {
      "{% translate \"Your password has been set.  You may log in now.\" %}",
      "{% if frame.post_context and not is_email  %}",
      "{% if count == 1 %}",
      "{{ id }}_map",
      "{{ map_width }}px",
      "thin {% endif %}",     // in a comment, still the engine's
      " {{ m }}.n",           // apart from the brace before it
  };
  site.file("Sites/Shop/reset.html",
            "<html><body>\n<p>  " + tags[0] + "  </p>\n" + tags[1] + "<p>x</p>{% endif %}\n"
            "<script>\n  " + tags[2] + "\n  var one = true;\n  {% endif %}\n"
            "  if (a) {\n    {{ m }}.n = 1; // thin {% endif %}\n  }\n</script>\n"
            "<style type=\"text/css\">\n  #" + tags[3] + " { width : " + tags[4] + "; }\n</style>\n</body></html>\n");
  // Embedded Ruby: statements parted by line ends, a string, code in a script.
  const std::string ruby[] = {"<%\n  x = 1\n  y = 2\n%>", "<%= t(\"a  b\") %>",
                              "<%= @items.size + 1 %>"};
  site.file("Sites/Shop/items.html.erb", "<html><body>\n<div>\n" + ruby[0] + "\n<p>  " + ruby[1] +
                                             "  </p></div>\n<script>\n  var n = " + ruby[2] +
                                             " ;\n</script>\n</body></html>\n");
  // An ASP page whose last code block prints a value: no line end comes
  // into it.
  const std::string asp = "<%= Year(Now) %>";
  site.file("Sites/Shop/footer.asp", "<html><body>\n<% Dim y %>\n<p>&copy; " + asp +
                                         "</p>\n</body></html>\n");
  Settings s = testing::runSettings();
  s.set("FileExtensions", std::vector<std::string>{".html", ".erb", ".asp"});
  for (const auto& duplicate : optimizedOnOneAndEight(site, s)) {
    const std::string& copy = duplicate.at("Shop/reset.html");
    for (const std::string& tag : tags) EXPECT_NE(copy.find(tag), std::string::npos) << tag << "\n" << copy;
    for (const char* optimized : {"<p> {%", "var one=true;", "{width:"})
      EXPECT_NE(copy.find(optimized), std::string::npos) << optimized << "\n" << copy;
    const std::string& erb = duplicate.at("Shop/items.html.erb");
    for (const std::string& code : ruby) EXPECT_NE(erb.find(code), std::string::npos) << code << "\n" << erb;
    for (const char* optimized : {"<p> <%=", "var n=<%="})
      EXPECT_NE(erb.find(optimized), std::string::npos) << optimized << "\n" << erb;
    const std::string& footer = duplicate.at("Shop/footer.asp");
    EXPECT_NE(footer.find(asp), std::string::npos) << footer;
  }
}

// What a PHP page's paragraph prints around its code, as a browser lays
// it out: the code left out with the line end right after each "?>", which
// PHP takes, comments left out, and every run of white space one blank.
std::string printedParagraph(std::string_view page) {
  std::string out;
  for (std::size_t i = 0; i < page.size();) {
    if (page.compare(i, 2, "<?") == 0) {
      const std::size_t close = page.find("?>", i);
      i = close == std::string_view::npos ? page.size() : close + 2;
      if (page.compare(i, 2, "\r\n") == 0) i += 2;
      else if (i < page.size() && (page[i] == '\n' || page[i] == '\r')) ++i;
      out += '#';  // the code's output
    } else if (page.compare(i, 4, "<!--") == 0) {
      const std::size_t close = page.find("-->", i);
      i = close == std::string_view::npos ? page.size() : close + 3;
    } else {
      const bool blank = std::isspace(static_cast<unsigned char>(page[i]));
      if (!blank) out += page[i];
      else if (!out.empty() && out.back() != ' ') out += ' ';
      ++i;
    }
  }
  const std::size_t p = out.find("<p>");
  return p == std::string::npos ? out : out.substr(p, out.find("</p>") - p);
}

// PHP takes the line end right after "?>" with its code: the blanks, tabs
// and blank lines after that line end are all that part the code's output
// from the next word, and a line end brought up to "?>" by taking out what
// stood between them would part nothing any more.
TEST(HostileSite, WhatPhpPrintsAroundItsCodeKeepsItsSpacing) {
  testing::Site site;
  const std::string body =
      "<p>Hello <?= $name ?>\n\tand welcome, <?php echo $user; ?>\n\n\n    you have\n"
      "<?= $count ?> \nmessages<?= $unread ?><!-- new -->\nunread,\n"
      "<?= $old ?>\t\t\nold.</p>\n";
  const std::map<std::string, std::string> pages = {
      {"Shop/inbox.php", "<?php $name = 'Ann'; ?>\n<html><body>\n" + body + "</body></html>\n"},
      {"Shop/inbox.html", "<html><body>\n" + body + "</body></html>\n"},
      {"Shop/inbox.tpl", body},
      {"Shop/old.php", "<p>From <?= $a ?>\r\r\r\tto <?= $b ?>\r\r</p>\r"},
  };
  for (const auto& [name, page] : pages) site.file("Sites/" + name, page);
  // No PHP here: the tabs after the line end that follows "<style>" go.
  site.file("Sites/Shop/styled.html", "<html><head><style>\n\t#a {\n\t\tcolor: red;\n\t}\n</style></head></html>\n");
  Settings s = testing::runSettings();
  s.set("FileExtensions", std::vector<std::string>{".php", ".html", ".tpl"});
  for (const char* name : {"RemoveSpace", "AllTabs", "RemoveReturns", "AllReturns",
                           "RemoveCommentsHTML", "RemoveCommentsJS"})
    s.set(name, true);
  for (const auto& duplicate : optimizedOnOneAndEight(site, s)) {
    for (const auto& [name, page] : pages) {
      const std::string& copy = duplicate.at(name);
      EXPECT_LT(copy.size(), page.size()) << name;
      EXPECT_EQ(printedParagraph(copy), printedParagraph(page)) << name << "\n" << copy;
    }
    EXPECT_NE(duplicate.at("Shop/styled.html").find("<style>\n#a {"), std::string::npos)
        << duplicate.at("Shop/styled.html");
  }
}

// A template page (".tpl") whose engine reads "{" and a blank as a brace of
// the page and "{" and anything else as one of its tags: the braces of its
// script and style keep their blank, so none of them turns into a tag,
// while its tags stay as written.
TEST(HostileSite, BracesOfATemplatePageScriptStayBraces) {
  testing::Site site;
  site.file("Sites/Shop/list.tpl",
            "<div>{$PALANG.title}</div>\n<script type=\"text/javascript\">\n  function f(a) {\n"
            "    if (a) { return {$max}; }\n  }\n</script>\n"
            "<style type=\"text/css\">\n  .a { color : red; }\n</style>\n{if $x}<p>{$x}</p>{/if}\n");
  Settings s = testing::runSettings();
  s.set("FileExtensions", std::vector<std::string>{".tpl"});
  for (const auto& duplicate : optimizedOnOneAndEight(site, s)) {
    const std::string& copy = duplicate.at("Shop/list.tpl");
    // Every "{" of the copy that a blank does not follow opens a tag of the source.
    for (std::size_t at = copy.find('{'); at != std::string::npos; at = copy.find('{', at + 1)) {
      if (at + 1 < copy.size() && std::isspace(static_cast<unsigned char>(copy[at + 1]))) continue;
      const std::string tag = copy.substr(at, copy.find('}', at) + 1 - at);
      EXPECT_TRUE(tag == "{$PALANG.title}" || tag == "{$max}" || tag == "{if $x}" || tag == "{$x}" ||
                  tag == "{/if}")
          << tag << "\n" << copy;
    }
    EXPECT_NE(copy.find("function f(a){"), std::string::npos) << copy;
  }
}

// The links of such pages are often the engine's code: the server writes
// the real link in its place, so none of them is a broken link, while a
// written link to a missing page beside them still is.
TEST(HostileSite, TemplateCodeInLinksIsNoBrokenLink) {
  testing::Site site;
  site.file("Sites/Shop/admin/app_list.html",
            "<a href=\"{{ model.admin_url }}\">x</a> <a href=\"{% url 'hk_root' %}?sort=name\">y</a>\n"
            "<img src=\"{{ STATIC_URL }}img/logo.png\"> <a href=\"gone.html\">z</a>\n");
  site.file("Sites/Shop/templates/menu.tpl",
            "<a href=\"{#url_list_domain#}\">d</a> <a href=\"missing.php\">m</a>\n");
  Settings s = testing::runSettings();
  s.set("FileExtensions", std::vector<std::string>{".html", ".tpl"});
  const auto one = testing::runOnOneAndEight(site, s, RunFunction::CheckLinks);
  EXPECT_EQ(testing::pageReports(one, "Shop"),
            (testing::PageReports{
                {"admin/app_list.html", " Found 1 broken link:   href=\"gone.html\""},
                {"templates/menu.tpl", " Found 1 broken link:   href=\"missing.php\""}}));
}

// Server code shown as text (a server's own example listings, an XML
// declaration in a code sample), markup shown in a style sheet's comment
// and markup that PHP code prints are no tags; server code that never
// closes in a page the server does not run still is.
TEST(HostileSite, ShownCodeAndCommentedMarkupGiveNoTagRows) {
  testing::Site site;
  site.file("Sites/Shop/jsp-examples.html",
            "<html><body><pre>&lt;%@ page session=\"false\" %>\r\n&lt;%= new java.util.Date() %>"
            "</pre></body></html>\r\n");
  site.file("Sites/Shop/xml.html",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<html xmlns=\"http://www.w3.org/1999/xhtml\">"
            "<body><pre>&lt;?xml version=\"1.0\"?>\r\n&lt;web-app/></pre></body></html>\r\n");
  site.file("Sites/Shop/css/notes.css",
            "/* Write the <div>s on their own line:\r\n   <div class=\"warning\">\r\n   </div>\r\n*/\r\n"
            ".warning { color: red }\r\n");
  site.file("Sites/Shop/open.html", "<html><body><p>x</p><% if (a) { y</body></html>\r\n");
  // A file of PHP code alone, which prints markup and leaves its block to
  // the end of the file, as such files are written.
  site.file("Sites/Shop/lib/Serializer.php",
            "<?php\n/** Writes a document: <html>, <head> and the rest. */\nclass Serializer {\n"
            "  public function start() {\n    return '<!DOCTYPE html><html><head><title>' . $this->t;\n"
            "  }\n}\n");
  Settings s = testing::runSettings();
  s.set("FileExtensions", std::vector<std::string>{".html", ".css", ".php"});
  EXPECT_EQ(testing::pageReports(testing::runOnOneAndEight(site, s, RunFunction::CheckTags), "Shop"),
            (testing::PageReports{{"open.html", " Found    1 incomplete <%  %> tag pair"}}));
}

// What the link check's rules pass by is told at its end, with the option
// that takes it in; the site's file list reaches its deepest file; a link
// looked for by name alone names a whole file.
TEST(HostileSite, TheLinkCheckTellsWhatItsRulesPassedBy) {
  testing::Site site;
  // An API reference's link into a package that is not there, and one to
  // a place of a page that is.
  site.file("Sites/Shop/api/a/p.html",
            "<a href=\"../b/Logger.html#log(java.lang.Object[])\">a</a>"
            "<a href=\"../System.Logger.html#log(java.lang.Object[])\">b</a>");
  site.file("Sites/Shop/api/System.Logger.html", "<p id=\"log(java.lang.Object[])\">logger</p>");
  site.file("Sites/Shop/index.html", "<a href=\"missing%20x.html\">x</a>");
  site.file("Sites/Shop/_example.html", "<img src=\"missing1.png\"><img src=\"missing2.png\">");
  // Links of an include folder's page that lead nowhere from its folder
  // are looked for by name: one file lies 300 folders down, and only
  // System.Logger.html ends in the other's name.
  site.file("Sites/Shop/inc/menu.html", "<a href=\"deep.html\">deep</a><a href=\"Logger.html\">l</a>");
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "d/";
  site.file("Sites/Shop/" + deep + "deep.html", "<p>deep</p>");
  Settings s = testing::runSettings();
  const std::string logger = " Found 1 broken link:   href=\"../b/Logger.html#log(java.lang.Object[])\"";
  const std::string byName = " Found 1 broken link:   href=\"Logger.html\"";
  const std::string prefixed =
      "- Not checked: 1 file whose name starts with \"_\" or \"-\"; \"Do not optimize files whose "
      "name starts with \"_\" or \"-\"\" off checks such files -";
  EXPECT_EQ(testing::pageReports(testing::runOnOneAndEight(site, s, RunFunction::CheckLinks), "Shop"),
            (testing::PageReports{
                {"api/a/p.html", logger},
                {"inc/menu.html", byName},
                {prefixed, ""},
                {"- Not looked up: 1 link holding a %XX escape; \"Decode hexadecimal pairs prefixed "
                 "with %\" on looks up such links -",
                 ""}}));
  // The tag check says it too, after what it found.
  site.file("Sites/Shop/_example.html", "<b>");
  const auto tags = testing::runOnOneAndEight(site, s, RunFunction::CheckTags);
  ASSERT_FALSE(tags.rows.empty());
  EXPECT_EQ(tags.rows.front().cells, (std::vector<std::string>{"- ", "No problems were found."}));
  EXPECT_EQ(tags.rows.back().cells.at(0), prefixed);

  // With both options taking them in, the same links are looked up.
  site.file("Sites/Shop/_example.html", "<img src=\"missing1.png\"><img src=\"missing2.png\">");
  s.set("NotOptimizeSpecialFiles", false);
  s.set("DecodeHexPairs", true);
  EXPECT_EQ(testing::pageReports(testing::runOnOneAndEight(site, s, RunFunction::CheckLinks), "Shop"),
            (testing::PageReports{{"api/a/p.html", logger},
                                  {"inc/menu.html", byName},
                                  {"_example.html", " Found 1 broken link:   src=\"missing1.png\""},
                                  {"_example.html", " Found 1 broken link:   src=\"missing2.png\""},
                                  {"index.html", " Found 1 broken link:   href=\"missing x.html\""}}));
}

// A folder that the site's file list cannot read is told: links to its
// files may be reported broken.
TEST(HostileSite, AFolderTheSiteListCannotReadIsTold) {
  testing::Site site;
  site.file("Sites/Shop/index.html", "<p>home</p>");
  site.file("Sites/Shop/locked/page.html", "<p>locked</p>");
  testing::ListingFaults faults;
  faults.fail(site.web + "locked/", EACCES);
  const auto r = testing::runWhole(site, testing::runSettings(),
                                   testing::webFolderRun(site, RunFunction::CheckLinks));
  EXPECT_EQ(r.messages,
            std::vector<std::string>{"An unexpected error occurred while counting web files."});
}

// A manual of markup tags names its sections after them, the brackets
// written as character references in the ids and in the links alike
// (id="&lt;code&gt;"): a browser reads both the same, so the links reach
// their places, while one to a section that is not there is still broken.
TEST(HostileSite, AnchorsNamedWithEscapedBracketsAreFound) {
  testing::Site site;
  site.file("Sites/Shop/tags.html",
            "<html><body><a href=\"#&lt;code&gt;---code-example\">code</a>\n"
            "<h3 id=\"&lt;code&gt;---code-example\">&lt;code&gt; - Code example</h3>\n"
            "<a href=\"#&lt;pre&gt;\">pre</a></body></html>\n");
  site.file("Sites/Shop/index.html",
            "<html><body><a href=\"tags.html#&lt;code&gt;---code-example\">code</a></body></html>\n");
  Settings s = testing::runSettings();
  const auto one = testing::runOnOneAndEight(site, s, RunFunction::CheckLinks);
  EXPECT_EQ(testing::pageReports(one, "Shop"),
            (testing::PageReports{{"tags.html", " Found 1 broken link:   href=\"#<pre>\""}}));
}

// A converter that writes its pages in capitals names its places ID="...":
// with letter case counting, those places are found, and a name that is
// really missing or differs in case is still reported.
TEST(HostileSite, PlacesNamedByCapitalIdsAreFound) {
  testing::Site site;
  site.file("Sites/Shop/node13.html",
            "<HTML><BODY><A HREF=\"#GGG_DESTDIR\">dest</A> <A HREF=\"#ggg_destdir\">small</A>\n"
            "<A HREF=\"#GGGpostscript\">ps</A>\n"
            "<DT><B>$DESTDIR<A ID=\"GGG_DESTDIR\"></A></B></BODY></HTML>\n");
  Settings s = testing::runSettings();
  s.set("LinkCheckingCase", true);
  const auto one = testing::runOnOneAndEight(site, s, RunFunction::CheckLinks);
  EXPECT_EQ(testing::pageReports(one, "Shop"),
            (testing::PageReports{{"node13.html", " Found 1 broken link:   href=\"#ggg_destdir\""},
                                  {"node13.html", " Found 1 broken link:   href=\"#GGGpostscript\""}}));
}

// A manual whose places are named by the commands they describe: "#",
// "cino-#", "/[]". A link's anchor is all of its text after the first "#",
// and a "/" in it names no folder; a place that is really missing is still
// reported.
TEST(HostileSite, PlacesNamedWithHashesAndSlashesAreFound) {
  testing::Site site;
  site.file("Sites/Shop/pattern.html",
            "<HTML><BODY><PRE>*<A NAME=\"#\"></A><B>#</B>*\t*<A NAME=\"/[]\"></A>*\n"
            "*<A NAME=\"cino-#\"></A>*</PRE></BODY></HTML>\n");
  site.file("Sites/Shop/index.html",
            "<HTML><BODY><A HREF=\"pattern.html##\">#</A> <A HREF=\"pattern.html#cino-#\">c</A>\n"
            "<A HREF=\"pattern.html#/[]\">[]</A> <A HREF=\"pattern.html#cino-##\">gone</A>\n"
            "</BODY></HTML>\n");
  const auto one = testing::runOnOneAndEight(site, testing::runSettings(), RunFunction::CheckLinks);
  EXPECT_EQ(testing::pageReports(one, "Shop"),
            (testing::PageReports{{"index.html", " Found 1 broken link:   href=\"pattern.html#cino-##\""}}));
}

// A web application's bundle and style sheet (this one at the site's own
// address) loaded with an integrity hash, and a page whose security policy
// names the hash of its inline script: a browser refuses any of them whose
// bytes changed, so each copy keeps its bytes, and says why in its row.
// Code no hash names is optimized.
TEST(HostileSite, CodeThatAHashNamesKeepsItsBytes) {
  const std::string bundle = "/*! app */\n(function () {\n  // start\n  run( 1 );\n})();\n"
                             "//# sourceMappingURL=bundle.js.map\n";
  const std::string sheet = "/* app */\nbody {  margin: 0;  }\n";
  const std::string hashed =
      "<!DOCTYPE html>\n<html><head>\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'sha256-q1w2e3='\">\n"
      "<script>\n  // hashed as written\n  var greeting = \"hi\";\n</script>\n</head>\n"
      "<body>\n<p>Hello   there</p>\n</body></html>\n";
  testing::Site site;
  site.file("Sites/Shop/app/bundle.js", bundle);
  site.file("Sites/Shop/app/bundle.js.map", "{}");
  site.file("Sites/Shop/css/app.css", sheet);
  site.file("Sites/Shop/app/plain.js", bundle);
  site.file("Sites/Shop/app/index.html",
            "<html><head>\n<link rel=\"stylesheet\" href=\"https://shop.example/css/app.css\" "
            "integrity=\"sha384-oqVuAfXRKap7fdgcCY5uykM6\" crossorigin=\"anonymous\">\n"
            "<script src=\"bundle.js?v=3\" integrity=\"sha384-oqVuAfXRKap7fdgcCY5uykM6\"></script>\n"
            "<script src=\"plain.js\"></script>\n</head><body>\n<p>App</p>\n</body></html>\n");
  site.file("Sites/Shop/hashed.html", hashed);
  Settings s = testing::runSettings();
  for (int workers : {1, 8}) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    s.set("WorkerThreads", static_cast<long long>(workers));
    const auto r = testing::runWhole(site, s, testing::webFolderRun(site, RunFunction::Optimize));
    EXPECT_EQ(r.duplicate.at("Shop/app/bundle.js"), bundle);
    EXPECT_EQ(r.duplicate.at("Shop/css/app.css"), sheet);
    EXPECT_EQ(r.duplicate.at("Shop/hashed.html"), hashed);
    EXPECT_LT(r.duplicate.at("Shop/app/plain.js").size(), bundle.size());
    EXPECT_LT(r.duplicate.at("Shop/app/index.html").size(), testing::Site::read(site.web + "app/index.html").size());
    const auto reports = testing::pageReports(r, "Shop");
    for (const char* kept : {"app/bundle.js", "css/app.css"})
      EXPECT_TRUE(reports.count({kept, "(kept: a page checks its integrity hash)"})) << kept;
    EXPECT_TRUE(reports.count({"hashed.html", "(kept: its security policy pins its scripts by hash)"}));
  }
}

// A frame whose document is written into its srcdoc attribute, script and
// style included, with its quotes as character references: the value is
// text of the page, and reaches the copy as written, also with every
// shrinking step on.
TEST(HostileSite, AFramesSourceDocumentReachesTheCopyAsWritten) {
  const std::string frame =
      "<iframe srcdoc=\"<script>var u = &quot;a /* b */ c&quot;; var v = &quot;x  // y&quot;;\n"
      "alert(u + v);</script><style>p::before { content: &quot;/* not */&quot; }</style>"
      "<p>x    y</p>\"></iframe>";
  testing::Site site;
  site.file("Sites/Shop/frame.html", "<html><head><script>\n  // own\n  go( 1 );\n</script></head>\n"
                                     "<body>\n" + frame + "\n</body></html>\n");
  Settings s = testing::runSettings();
  for (const char* step : {"RemoveMacromediaComments", "AlsoNcode", "AlsoTcode", "RemoveCSScomments"})
    s.set(step, true);
  for (const auto& duplicate : optimizedOnOneAndEight(site, s)) {
    const std::string& copy = duplicate.at("Shop/frame.html");
    EXPECT_NE(copy.find(frame), std::string::npos) << copy;
    EXPECT_EQ(copy.find("// own"), std::string::npos) << copy;
  }
}

// An XHTML page's script with a source, written as an empty element, is no
// script block left open: the page's other scripts are protected and keep
// their code, and its markup is optimized.
TEST(HostileSite, AScriptWrittenAsAnEmptyElementLeavesThePageOptimized) {
  testing::Site site;
  site.file("Sites/Shop/page.xhtml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
            "<head>\n  <script type=\"text/javascript\" src=\"a.js\"/>\n"
            "  <script type=\"text/javascript\">\n  //<![CDATA[\n  var s = \"<p>  a  </p>\";\n  //]]>\n"
            "  </script>\n</head>\n<body>\n  <p>one    two</p>\n</body>\n</html>\n");
  Settings s = testing::runSettings();
  s.set("FileExtensions", std::vector<std::string>{".xhtml"});
  for (const auto& duplicate : optimizedOnOneAndEight(site, s)) {
    const std::string& copy = duplicate.at("Shop/page.xhtml");
    EXPECT_NE(copy.find("<script type=\"text/javascript\" src=\"a.js\"/>"), std::string::npos) << copy;
    EXPECT_NE(copy.find("\"<p>  a  </p>\""), std::string::npos) << copy;
    EXPECT_NE(copy.find("<![CDATA["), std::string::npos) << copy;
    EXPECT_NE(copy.find("<p>one two</p>"), std::string::npos) << copy;
  }
}

// On an XHTML page a script with a source, written as an empty element,
// hides none of the links after it from the link check.
TEST(HostileSite, LinksAfterAnXhtmlPagesEmptyScriptAreChecked) {
  testing::Site site;
  site.file("Sites/Shop/a.js", "var a = 1;\n");
  site.file("Sites/Shop/page.xhtml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
            "<head><title>t</title><script type=\"text/javascript\" src=\"a.js\"/></head>\n"
            "<body><p><a href=\"gone.xhtml\">gone</a> <a href=\"page.xhtml\">here</a>"
            "<img src=\"gone.png\" alt=\"\"/></p></body></html>\n");
  Settings s = testing::runSettings();
  s.set("FileExtensions", std::vector<std::string>{".xhtml", ".js"});
  const auto one = testing::runOnOneAndEight(site, s, RunFunction::CheckLinks);
  EXPECT_EQ(testing::pageReports(one, "Shop"),
            (testing::PageReports{{"page.xhtml", " Found 1 broken link:   href=\"gone.xhtml\""},
                                  {"page.xhtml", " Found 1 broken link:   src=\"gone.png\""}}));
}

// Nor does it hide a script loaded with an integrity hash from the
// optimizer: that file keeps its bytes.
TEST(HostileSite, AScriptPinnedByHashAfterAnXhtmlPagesEmptyScriptKeepsItsBytes) {
  const std::string pinned = "/* pinned */\nrun( 1 );\n";
  testing::Site site;
  site.file("Sites/Shop/a.js", "var a = 1;\n");
  site.file("Sites/Shop/b.js", pinned);
  site.file("Sites/Shop/page.xhtml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
            "<head><title>t</title><script type=\"text/javascript\" src=\"a.js\"/>\n"
            "<script src=\"b.js\" integrity=\"sha384-oqVuAfXRKap7fdgcCY5uykM6\"></script></head>\n"
            "<body><p>x</p></body></html>\n");
  Settings s = testing::runSettings();
  s.set("FileExtensions", std::vector<std::string>{".xhtml", ".js"});
  for (const auto& duplicate : optimizedOnOneAndEight(site, s)) EXPECT_EQ(duplicate.at("Shop/b.js"), pinned);
}

// An XHTML page about markup that writes the name of an element in
// capitals in its text: its own script, style sheet and preformatted text
// keep their lower-case names, the only ones XHTML knows.
TEST(HostileSite, AnXhtmlPageKeepsItsElementNamesLowerCase) {
  testing::Site site;
  const std::string page =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
      "<head><title>t</title>\n<script type=\"text/javascript\">var a = 1;</script>\n"
      "<style type=\"text/css\">p { color: red }</style></head>\n"
      "<body><p>Old pages begin with &lt;HTML>.</p>\n<pre>  code</pre></body></html>\n";
  site.file("Sites/Shop/page.xhtml", page);
  site.file("Sites/Shop/page.html", page);
  Settings s = testing::runSettings();
  s.set("FileExtensions", std::vector<std::string>{".xhtml", ".html"});
  for (const auto& duplicate : optimizedOnOneAndEight(site, s))
    for (const char* name : {"Shop/page.xhtml", "Shop/page.html"}) {
      const std::string& copy = duplicate.at(name);
      for (const char* tag : {"<script ", "</script>", "<style ", "</style>", "<pre>", "</pre>"})
        EXPECT_NE(copy.find(tag), std::string::npos) << name << " lost " << tag << ":\n" << copy;
    }
}

// Modules as today's libraries ship them: a regular expression right after
// "export default", after "extends" and as the statement of a "for await"
// head is a literal, and its blanks and semicolons reach the copy as
// written, in a module file and in a page's module script alike, also with
// every shrinking step on; the code around it is optimized.
TEST(HostileSite, RegularExpressionsOfModulesKeepTheirText) {
  const std::string route = "export default /^\\/items\\/(?<id>\\d+) ; x = 1$/u;\n";
  const std::string check = "class Rule extends /a = b;  c/.constructor {}\n"
                            "export async function each(xs) {\n"
                            "  for await (const x of xs) /x = 1;  y/.test(x);\n}\n";
  testing::Site site;
  site.file("Sites/Shop/js/route.js", route);
  site.file("Sites/Shop/js/check.js", check);
  site.file("Sites/Shop/index.html",
            "<html><head>\n<script type=\"module\">\n  import r from './js/route.js';\n"
            "  export default /a = b;  c/g;\n</script>\n</head><body>\n<p>Shop</p>\n</body></html>\n");
  Settings s = testing::runSettings();
  for (const char* step : {"RemoveMacromediaComments", "AlsoNcode", "AlsoTcode", "RemoveCSScomments"})
    s.set(step, true);
  for (const auto& duplicate : optimizedOnOneAndEight(site, s)) {
    EXPECT_NE(duplicate.at("Shop/js/route.js").find("/^\\/items\\/(?<id>\\d+) ; x = 1$/u"),
              std::string::npos) << duplicate.at("Shop/js/route.js");
    const std::string& code = duplicate.at("Shop/js/check.js");
    EXPECT_NE(code.find("extends /a = b;  c/.constructor"), std::string::npos) << code;
    EXPECT_NE(code.find("/x = 1;  y/.test(x)"), std::string::npos) << code;
    EXPECT_LT(code.size(), check.size());
    const std::string& page = duplicate.at("Shop/index.html");
    EXPECT_NE(page.find("export default /a = b;  c/g;"), std::string::npos) << page;
    EXPECT_NE(page.find("import r from './js/route.js';"), std::string::npos) << page;
  }
}

// Scripts of a localized site written with characters beyond ASCII that
// scripts read as blanks and line ends: the code after a line or paragraph
// separator (U+2028, U+2029) in a line comment's line is code, and a
// regular expression after "return" and a no-break space keeps its blanks,
// in a page and in a script file alike, also with every shrinking step on.
TEST(HostileSite, ScriptsWithWideBlanksAndLineSeparatorsKeepTheirMeaning) {
  const std::string ls = "\xE2\x80\xA8", ps = "\xE2\x80\xA9", nbsp = "\xC2\xA0";
  testing::Site site;
  site.file("Sites/Shop/js/menu.js", "var a = 1;\n// menu" + ls + "var shown = true;\n"
                                     "function isCode(s) { return" + nbsp + "/^[A-Z]{2} ; \\d+$/.test(s); }\n");
  site.file("Sites/Shop/index.html",
            "<html><head><meta charset=\"utf-8\">\n<script>\nvar total = 1 // \xC3\xA0 voir" + ps +
                "+ 2;\nvar n = 3;\n</script>\n</head><body>\n<p>Caf\xC3\xA9</p>\n</body></html>\n");
  Settings s = testing::runSettings();
  for (const char* step : {"RemoveMacromediaComments", "AlsoNcode", "AlsoTcode", "RemoveCSScomments"})
    s.set(step, true);
  for (const auto& duplicate : optimizedOnOneAndEight(site, s)) {
    const std::string& code = duplicate.at("Shop/js/menu.js");
    EXPECT_NE(code.find(ls + "var shown=true;"), std::string::npos) << code;
    EXPECT_NE(code.find("return" + nbsp + "/^[A-Z]{2} ; \\d+$/.test(s);"), std::string::npos) << code;
    const std::string& page = duplicate.at("Shop/index.html");
    EXPECT_NE(page.find(ps + "+2;"), std::string::npos) << page;
    EXPECT_NE(page.find("var n=3;"), std::string::npos) << page;
  }
}

// Style attributes as generators write them, strings quoted with character
// references: the blanks between declarations go, those of the strings stay.
TEST(HostileSite, StyleAttributeStringsKeepTheirBlanks) {
  testing::Site site;
  site.file("Sites/Shop/quotes.html",
            "<html><body>\n<span style=\"quotes: &quot;\xC2\xAB &quot; &quot; \xC2\xBB&quot;; "
            "font-family: &quot;A: B&quot;\"><q>q</q></span>\n</body></html>\n");
  for (const auto& duplicate : optimizedOnOneAndEight(site, testing::runSettings()))
    EXPECT_NE(duplicate.at("Shop/quotes.html")
                  .find("<span style=\"quotes:&quot;\xC2\xAB &quot; &quot; \xC2\xBB&quot;;"
                        "font-family:&quot;A: B&quot;\">"),
              std::string::npos)
        << duplicate.at("Shop/quotes.html");
}

// A page of TeX math that a script renders in the browser, as converters
// write it with the author's comments: a joined line would fall into the
// comment before it, so the return that ends a comment stays; the page's
// other returns go as ever.
TEST(HostileSite, ReturnsThatEndTexCommentsInMathStay) {
  const std::string math = "\\begin{aligned}\n  x &amp;= 1 % the first\\\\\n  y &amp;= 2\n\\end{aligned}";
  testing::Site site;
  site.file("Sites/Shop/math.html",
            "<html><head><script src=\"https://cdn.example/mathjax/tex-chtml.js\"></script></head>\n"
            "<body>\n<p>Sum:\n<span class=\"math display\">\\[" + math + "\\]</span>\n</p>\n"
            "<p>50% of\n  the rest</p>\n</body></html>\n");
  for (const auto& duplicate : optimizedOnOneAndEight(site, testing::runSettings())) {
    const std::string& copy = duplicate.at("Shop/math.html");
    EXPECT_NE(copy.find("% the first\\\\\n"), std::string::npos) << copy;
    EXPECT_NE(copy.find("50% of the rest"), std::string::npos) << copy;
  }
}

// A PHP application's view scripts and included parts, empty or holding
// only a line end, print nothing from their copies either: a byte printed
// before the headers of the page that includes them breaks it.
TEST(HostileSite, EmptyViewScriptsAndIncludedPartsStayEmpty) {
  testing::Site site;
  site.file("Sites/Shop/views/status.phtml", "");
  site.file("Sites/Shop/lib/header.inc", "\n");
  site.file("Sites/Shop/blank.html", "");
  Settings s = testing::runSettings();
  s.set("FileExtensions", std::vector<std::string>{".html", ".phtml", ".inc"});
  for (const auto& duplicate : optimizedOnOneAndEight(site, s)) {
    EXPECT_EQ(duplicate.at("Shop/views/status.phtml"), "");
    EXPECT_EQ(duplicate.at("Shop/lib/header.inc"), "");
    EXPECT_EQ(duplicate.at("Shop/blank.html"), "");  // nor does an empty page gain a line end
  }
}

// ------------------------------------------------------------------------
// Pictures as cameras and image editors leave them: a colour profile on a
// picture whose pixels happen to be grey, an EXIF orientation, a linear
// gamma. Whether a PNG is converted or recompressed, the copy shows the
// same picture: the profile and the orientation go along, and a gamma a
// JPEG cannot hold keeps the picture PNG; and a high quality keeps the
// colour detail.

TEST(HostileSite, PicturesKeepTheirProfileOrientationAndGamma) {
  namespace it = images::testing;
  it::PngPicture photo;
  photo.width = 160, photo.height = 120, photo.colorType = 2;
  photo.rows = it::photoPixels(160, 120, 3);
  it::PngPicture greyPixels = photo;
  for (std::size_t i = 0; i < greyPixels.rows.size(); i += 3)
    greyPixels.rows[i + 1] = greyPixels.rows[i + 2] = greyPixels.rows[i];
  const std::string profile = it::minimalProfile("RGB ");
  const std::string turned = images::orientationExif(6);
  testing::Site site;
  site.file("Sites/Shop/img/profiled.png", it::withChunk(it::writePng(greyPixels), "iCCP", it::iccpData(profile)));
  site.file("Sites/Shop/img/turned.png", it::withChunk(it::writePng(photo), "eXIf", turned.substr(6)));
  site.file("Sites/Shop/img/linear.png", it::withChunk(it::writePng(photo), "gAMA", it::be32s({100000})));
  Settings s = testing::runSettings();
  for (bool convert : {true, false})
    for (int workers : {1, 8}) {
      SCOPED_TRACE(std::string(convert ? "converted" : "recompressed") + ", workers " + std::to_string(workers));
      s.set("ConvertPNG", convert);
      s.set("WorkerThreads", static_cast<long long>(workers));
      const auto r = testing::runWhole(site, s, testing::webFolderRun(site, RunFunction::Optimize));
      const std::string& profiled = r.duplicate.at("Shop/img/profiled.png");
      const std::string& turnedCopy = r.duplicate.at("Shop/img/turned.png");
      const std::string& linear = r.duplicate.at("Shop/img/linear.png");
      EXPECT_EQ(it::pngChunk(linear, "gAMA"), it::be32s({100000}));
      if (convert) {
        const it::JpegFacts p = it::inspectJpeg(profiled), t = it::inspectJpeg(turnedCopy);
        ASSERT_TRUE(p.ok && t.ok);
        EXPECT_EQ(p.components, 3);
        const auto marker = [](const it::JpegFacts& f, int code) {
          for (const auto& [m, payload] : f.markers)
            if (m == code) return payload;
          return std::string();
        };
        EXPECT_EQ(marker(p, 0xE2), std::string("ICC_PROFILE\0\1\1", 14) + profile);
        EXPECT_EQ(images::exifOrientation(marker(t, 0xE1)), 6);
      } else {
        EXPECT_NE(it::pngHeader(profiled).colorType & 2, 0);
        EXPECT_EQ(it::pngChunk(profiled, "iCCP"), it::iccpData(profile));
        EXPECT_EQ(it::pngChunk(turnedCopy, "eXIf"), turned.substr(6));
      }
    }

  // At the highest quality a converted picture keeps its sharp coloured edges.
  const it::PngPicture edges = it::colourEdges();
  site.file("Sites/Shop/img/edges.png", it::writePng(edges));
  s.set("ConvertPNG", true);
  s.set("JPEGquality", 100LL);
  const auto r = testing::runWhole(site, s, testing::webFolderRun(site, RunFunction::Optimize));
  EXPECT_LT(it::meanJpegError(r.duplicate.at("Shop/img/edges.png"), edges), 4.0);
}

// ------------------------------------------------------------------------
// Pages of script-driven web applications: comments that a view library
// reads as bindings, templates held in scripts of their own types for the
// script to fill in. The optimized copy keeps every binding comment and
// every template byte for byte.

TEST(HostileSite, ClientSideBindingsAndTemplatesComeThroughUnchanged) {
  const std::string tpl =
      "<script type=\"text/html\" id=\"row\">\n  <pre>  a   b\n   c</pre>\n"
      "  <li data-bind=\"text: name\">  </li>\n</script>";
  const std::string bindings[] = {"<!-- ko if: shown -->", "<!-- /ko -->",
                                  "<!-- ko foreach: people -->", "<!--/ko-->"};
  testing::Site site;
  site.file("Sites/Shop/app.html",
            "<html><head>\n" + tpl + "\n</head><body>\n" + bindings[0] +
                "\n<ul><li>a</li></ul>\n" + bindings[1] + "\n<!-- a note -->\n<ul>\n" +
                bindings[2] + "<li data-bind=\"text: $data\"></li>" + bindings[3] +
                "\n</ul>\n</body></html>\n");
  Settings s = testing::runSettings();
  for (const auto& duplicate : optimizedOnOneAndEight(site, s)) {
    const std::string& copy = duplicate.at("Shop/app.html");
    EXPECT_NE(copy.find(tpl), std::string::npos) << copy;
    for (const std::string& b : bindings) EXPECT_NE(copy.find(b), std::string::npos) << b << "\n" << copy;
    EXPECT_EQ(copy.find("a note"), std::string::npos) << copy;
  }
}

// ------------------------------------------------------------------------
// Old hand-written sites: pages in UTF-16 and in ISO-2022-JP, where the
// bytes of "<", quotes, blanks and tabs also stand inside characters (the
// "、" of a title is the bytes "!\"", a kanji the bytes "<%"), and a page of
// server-side includes. The copies mean what the pages mean, and the
// checks read the pages as their text.

std::string utf16le(std::string_view ascii) {
  std::string out = "\xFF\xFE";
  for (const char c : ascii) out += std::string{c, '\0'};
  return out;
}

TEST(HostileSite, PagesInUtf16AndIso2022JpAreReadAsTheirText) {
  using namespace std::string_literals;
  const std::string jis =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-2022-jp\">"
      "<title>t</title></head>\n<body><p title=\"\x1B$B$\"!\"\x1B(B  \x1B$B>>\x1B(B\">"
      "\x1B$B<%%<\x1B(B</p>\n<pre>\ta</pre>\n<a href=\"gone.html\">g</a> <a href=\"here.html\">h</a>"
      "<img src=\"logo.png\" alt=\"\x1B$B!\"\x1B(B\"></body></html>\n";
  const std::string wideText =
      "<html><body>\r\n<pre>a\tb</pre>\r\n<a href=\"gone16.html\">g</a>  <a href=\"here.html\">h</a>"
      "\r\n<img src=\"logo.png\" alt=\"l\"></body></html>\r\n";
  const std::string wide = utf16le(wideText);
  testing::Site site;
  site.file("Sites/Shop/jis.html", jis);
  site.file("Sites/Shop/wide.html", wide);
  site.file("Sites/Shop/here.html", "<html><body>here</body></html>\n");
  fs::copy_file(std::string(TRIMORA_FIXTURES) + "/pipeline/site/img/logo.png", site.web + "logo.png");
  Settings s = testing::runSettings();
  for (const bool everyStep : {false, true}) {
    s.set("RemoveMacromediaComments", everyStep);
    s.set("AlsoNcode", everyStep);
    s.set("AlsoTcode", everyStep);
    s.set("RemoveCSScomments", everyStep);
    for (const auto& duplicate : optimizedOnOneAndEight(site, s)) {
      EXPECT_EQ(duplicate.at("Shop/jis.html"), jis);
      EXPECT_EQ(duplicate.at("Shop/wide.html"), wide);
    }
  }
  s = testing::runSettings();
  s.set("AddMissingWHAttributes", true);
  const auto links = testing::runWhole(site, s, testing::webFolderRun(site, RunFunction::CheckLinks));
  const auto tags = testing::runWhole(site, s, testing::webFolderRun(site, RunFunction::CheckTags));
  s.set("WorkerThreads", 8LL);
  testing::expectSameRuns(links, testing::runWhole(site, s, testing::webFolderRun(site, RunFunction::CheckLinks)));
  testing::expectSameRuns(tags, testing::runWhole(site, s, testing::webFolderRun(site, RunFunction::CheckTags)));
  EXPECT_EQ(testing::pageReports(links, "Shop"),
            (testing::PageReports{{"jis.html", " Found 1 broken link:   href=\"gone.html\""},
                                  {"wide.html", " Found 1 broken link:   href=\"gone16.html\""}}));
  const std::string added = " Added    1 missing width and height attribute";
  EXPECT_EQ(testing::pageReports(tags, "Shop"),
            (testing::PageReports{{"jis.html", added}, {"wide.html", added}}));
  // What the check adds is written in the page's own set, the rest as it was.
  const std::string img = "<img src=\"logo.png\" alt=";
  const std::string dims = "<img src=\"logo.png\" width=64 height=64 alt=";
  std::string jisAdded = jis, wideAdded = wideText;
  jisAdded.replace(jisAdded.find(img), img.size(), dims);
  wideAdded.replace(wideAdded.find(img), img.size(), dims);
  EXPECT_EQ(tags.duplicate.at("Shop/jis.html"), jisAdded);
  EXPECT_EQ(tags.duplicate.at("Shop/wide.html"), utf16le(wideAdded));
}

// Directives of server-side includes are no comments to take away, even
// with the "#" comments asked for: without them the page loses its header
// and shows both branches of its "#if". The page ends in plaintext, as old
// pages that show a file's text do.
TEST(HostileSite, ServerSideIncludesStayWithEveryCommentStep) {
  const std::string directives[] = {"<!--#include virtual=\"/header.html\" -->",
                                    "<!--#if expr=\"$HTTP_USER_AGENT = /MSIE/\" -->",
                                    "<!--#else -->", "<!--#endif -->",
                                    "<!--#echo var=\"LAST_MODIFIED\" -->"};
  testing::Site site;
  site.file("Sites/Shop/index.shtml",
            "<HTML><BODY BGCOLOR=#FFFFFF>\n" + directives[0] + "\n<!-- #BeginEditable \"body\" -->\n" +
                directives[1] + "\n<P>That one.</P>\n" + directives[2] + "\n<P>Another.</P>\n" +
                directives[3] + "\n<!-- #EndEditable -->\n" + directives[4] +
                "\n<PLAINTEXT>\n<B>The rest is text.\n</BODY></HTML>\n");
  Settings s = testing::runSettings();
  s.set("FileExtensions", std::vector<std::string>{".html", ".shtml"});
  s.set("RemoveMacromediaComments", true);
  for (const auto& duplicate : optimizedOnOneAndEight(site, s)) {
    const std::string& copy = duplicate.at("Shop/index.shtml");
    for (const std::string& d : directives) EXPECT_NE(copy.find(d), std::string::npos) << d << "\n" << copy;
    EXPECT_EQ(copy.find("Editable"), std::string::npos) << copy;
  }
  // Nothing ends a plaintext element, nor any tag after it: no tag is missing.
  const auto tags = testing::runWhole(site, s, testing::webFolderRun(site, RunFunction::CheckTags));
  EXPECT_EQ(testing::pageReports(tags, "Shop"),
            (testing::PageReports{{"- ", "No problems were found."}}));
}

}  // namespace
}  // namespace trimora
