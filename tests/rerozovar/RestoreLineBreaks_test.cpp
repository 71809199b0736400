/*
 * Checks that line breaks are put back between tags that touch, in the page's own line end, and
 * that the result depends on the file name as well as the text. One table-driven test compares
 * whole pages and runs each result through again; the others check the message for accepted pages
 * and the refusal of other files.
 */
#include "rerozovar/RestoreLineBreaks.h"

#include <gtest/gtest.h>

#include "settings/FileExtensions.h"

namespace trimora {
namespace {

struct Case {
  const char* what;
  // Its extension matters: the same {a}{b} is split in home.TPL and stays in home.html.
  const char* name;
  std::string page;
  std::string restored;
};

// The tag after the gap decides break and indent: tr gets one tab, td two, div none even when
// nested. So <Table><Tr> stays joined, while <Tr><div> is split.
TEST(RestoreLineBreaks, BreaksBetweenTouchingTagsOfMarkupOnly) {
  const Case cases[] = {
      {"a table, with the page's LF", "page.html",
       "<table><tr><td>x</td><td>y</td></tr></table>\n",
       "<table>\n\t<tr>\n\t\t<td>x</td>\n\t\t<td>y</td>\n\t</tr>\n</table>\n"},
      {"a CRLF page gets CRLF", "page.htm", "<div><div>a</div></div>\r\n",
       "<div>\r\n<div>a</div>\r\n</div>\r\n"},
      {"a CR page gets CR", "page.htm", "<head><title>t</title></head>\r",
       "<head>\r<title>t</title>\r</head>\r"},
      {"no line end at all: LF", "page.htm", "<div><area href=a>", "<div>\n<area href=a>"},
      {"capitals, and names that begin with a listed one", "page.htm",
       "<TABLE><TR><TD></TD></TR></TABLE><frameset><header>",
       "<TABLE>\n\t<TR>\n\t\t<TD>\n\t\t</TD>\n\t</TR>\n</TABLE>\n<frameset>\n<header>"},
      {"mixed case and tags apart stay", "page.htm", "<Table><Tr><div> <div>\n<div>x<div>",
       "<Table><Tr>\n<div> <div>\n<div>x<div>"},
      {"a script string holding \"><td>\"", "page.htm",
       "<script>var s=\"</b><td>\";</script>\n", "<script>var s=\"</b><td>\";</script>\n"},
      {"before and after a script, not inside it", "page.htm",
       "<div><script>a='>'</script><div>", "<div>\n<script>a='>'</script>\n<div>"},
      {"styles, pre, text areas, comments, server code and attribute values stay",
       "page.php",
       "<style>a><div{}</style><pre><div><div></pre><textarea><div><div></textarea>"
       "<!-- <div><div> --><?php echo '<div><div>'; ?><a title=\"x><div>\">",
       "<style>a><div{}</style><pre><div><div></pre><textarea><div><div></textarea>"
       "<!-- <div><div> --><?php echo '<div><div>'; ?><a title=\"x><div>\">"},
      {"template blocks in a template page", "home.TPL",
       "{a}{b}{c}<a href={x}{y}><b title=\"{p}{q}\">",
       "{a}\n{b}\n{c}<a href={x}{y}><b title=\"{p}{q}\">"},
      {"template blocks elsewhere stay", "home.html", "{a}{b}", "{a}{b}"},
      {"an empty page", "page.htm", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RestoredPage r = RestoreLineBreaks(c.page, c.name, FileExtensions::defaults());
    // Pages that need no change, even the empty one, must be accepted too. A failure here ends the
    // test and skips the later cases.
    ASSERT_TRUE(r.accepted);
    EXPECT_EQ(r.text, c.restored);
    // Its own output is left as it is.
    EXPECT_EQ(RestoreLineBreaks(r.text, c.name, FileExtensions::defaults()).text, r.text);
  }
}

// Each input has a single touching pair, so the wording here follows the kind of tag, not the
// number of breaks.
TEST(RestoreLineBreaks, TellsHowFarItWent) {
  const auto extensions = FileExtensions::defaults();
  EXPECT_EQ(RestoreLineBreaks("<table><tr>", "a.htm", extensions).message,
            "Most carriage returns could be restored.");
  EXPECT_EQ(RestoreLineBreaks("<TABLE><TR>", "a.htm", extensions).message,
            "Most carriage returns could be restored.");
  EXPECT_EQ(RestoreLineBreaks("<div><div>", "a.htm", extensions).message,
            "Only few carriage returns could be restored.");
}

TEST(RestoreLineBreaks, RefusesFilesThatAreNotWebPages) {
  // The markup is the same for each name and would be split in a.htm, so the refusal can only come
  // from the name: a capital extension and a name without one are included.
  for (const char* name : {"logo.PNG", "photo.jpg", "notes.txt", "Trimora Preferences"}) {
    SCOPED_TRACE(name);
    const RestoredPage r = RestoreLineBreaks("<div><div>", name, FileExtensions::defaults());
    EXPECT_FALSE(r.accepted);
    // A refusal gives back no text, not the input, so callers must look at accepted before they
    // use text.
    EXPECT_TRUE(r.text.empty());
    EXPECT_EQ(r.message, "Returns are only restored in web pages: \"" + std::string(name) +
                             "\" was left as it was.");
  }
}

}  // namespace
}  // namespace trimora
