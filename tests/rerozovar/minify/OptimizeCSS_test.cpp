/*
 * Checks the CSS minifier by comparing its exact output with expected text. Two tables feed
 * OptimizeModule::OptimizeCSS through test::expectCases: one shows what the settings and the page
 * name change, the other holds input where dropping a blank or touching a string would alter the
 * meaning. The last test goes through a whole set of six-digit colours and works out the expected
 * result by a second, simpler method, so it does not depend on examples picked by hand.
 */
#include <gtest/gtest.h>

#include "rerozovar/minify/OptimizeModule.h"
#include "rerozovar/minify/MinifyTestSupport.h"
#include "text/Text.h"

namespace trimora {
namespace {

using test::minifySettings;

using Case = test::MinifyCase;

// Each row gives a label, the settings, the page name, the input and the exact output. The page
// name matters: the same kind of rule loses its brace blanks as "s.css" and keeps them as "x.php".
TEST(OptimizeCSS, DocumentedExamples) {
  const Settings all = test::layoutAllOn();
  // No setting is named, so rows with it show what happens regardless of the settings, such as the
  // shortening of colours.
  const Settings none = minifySettings({});
  const Case cases[] = {
      {"all on", all, "style.css",
       "body {\r\tcolor : #FF0000 ;\r\tbackground: #ffffff;\r}\r", "body{color:red;background:#fff}"},
      {"value ending with brace", none, "s.css", "p{color:#000000}", "p{color:#000}"},
      {"not shortenable", none, "s.css", "#abcdef;", "#abcdef;"},
      {"grey then white", none, "s.css", "a{color:#808080;border-color:#ffffff;}",
       "a{color:#808080;border-color:#fff;}"},
      {"pairs outside the list", none, "s.css", "a{color:#aabbcc;}", "a{color:#aabbcc;}"},
      {"mixed case pair", none, "s.css", "a{color:#Cc3300;}", "a{color:#Cc3300;}"},
      {"three digits", none, "s.css", "a{color:#fff;}", "a{color:#fff;}"},
      {"case kept per pair", none, "s.css", "a{color:#CCcc00;}", "a{color:#Cc0;}"},
      {"red before semicolon", none, "s.css", "a{color:#F00;}", "a{color:red;}"},
      {"red before brace", none, "s.css", "a{color:#F00}", "a{color:red}"},
      {"six digits to red", none, "s.css", "a{color:#ff0000;}", "a{color:red;}"},
      {"php page keeps brace blanks", all, "x.php", "a {\r  color: red;\r}\r",
       "a { \rcolor:red;}\r"},
      {"tabs go without RemoveSpace", minifySettings({"AllTabs"}), "s.css", "a\t{x:1}  a  {",
       "a{x:1} a {"},
      {"waste returns halve runs", minifySettings({"RemoveSpace", "RemoveReturns"}), "s.css",
       "a{x:1}\r\r\r\rb{y:2}", "a{x:1}\r\rb{y:2}"},
      {"brace lines join", all, "s.css", "}\r}\r}", "}}}"},
      {"empty", all, "s.css", "", ""},
      {"long blank runs", all, "s.css", "a" + std::string(2000, ' ') + "}", "a}"},
  };
  test::expectCases(OptimizeModule::OptimizeCSS, cases);
}

// What a browser reads differently must come through unchanged.
TEST(OptimizeCSS, KeepsMeaning) {
  // All layout settings are on, so a blank that survives in a row does so because of the rule
  // under test. Most rows mix both kinds: in "div :hover {color : red}" the blanks around the
  // brace and the colon go, while the one before ":hover" has to stay.
  const Settings all = test::layoutAllOn();
  const Case cases[] = {
      {"descendant pseudo-class", all, "s.css", "div :hover {color : red}",
       "div :hover{color:red}"},
      {"pseudo-element after blank", all, "s.css", "a ::before{x:1}", "a ::before{x:1}"},
      {"media prelude", all, "s.css", "@media (min-width : 10px) {a{b : c}}",
       "@media (min-width :10px){a{b:c}}"},
      {"calc keeps its blanks", all, "s.css", "a{width: calc(100% - (2 * 1px + 3px))}",
       "a{width:calc(100% - (2 * 1px + 3px))}"},
      {"signed value keeps its blank", all, "s.css", "a{margin: 0 +1px}", "a{margin:0 +1px}"},
      {"sibling combinator", all, "s.css", "a + b{x:1}", "a+b{x:1}"},
      {"string with braces", all, "s.css", "a{content: \"{ ; } : #ffffff;\" ;}",
       "a{content:\"{ ; } : #ffffff;\"}"},
      {"attribute selector", all, "s.css", "a[title = \"a , b\"] {x:1}",
       "a[title=\"a , b\"]{x:1}"},
      {"url with semicolon", all, "s.css",
       "a{background: url(data:image/png;base64,AA ; #ffffff;)}",
       "a{background:url(data:image/png;base64,AA ; #ffffff;)}"},
      {"hash glued to a name", all, "s.css", "a{b:solid#ff0000;}", "a{b:solid#ff0000}"},
      {"tag head of a store block", all, "a.html",
       "style\x06 type = \"text/css\">\ra { color : #ffffff; }\r<^7@q3jklyza2style media = \"print\">b {x : 1}",
       "style\x06 type = \"text/css\">\ra{color:#fff}<^7@q3jklyza2style media = \"print\">b{x:1}"},
      {"unterminated string left alone", all, "s.css", "a { content: \"x ; }\r",
       "a { content: \"x ; }\r"},
      // Scripts read custom properties as text; functions the minifier does
      // not know may give blanks a meaning.
      {"custom property values", all, "s.css",
       ":root {--brand-rgb: 13, 110, 253;--f : a ,b;--x:{ a : b }}\ra {color: rgb(var(--brand-rgb))}",
       ":root{--brand-rgb: 13, 110, 253;--f: a ,b;--x:{ a : b }}a{color:rgb(var(--brand-rgb))}"},
      {"unknown functions", all, "s.css",
       "a{b: fn(1, 2 , 3); c: rgba(0, 0, 0, .5); d: -webkit-linear-gradient(top, #ffffff, red)}",
       "a{b:fn(1, 2 , 3);c:rgba(0,0,0,.5);d:-webkit-linear-gradient(top,#ffffff,red)}"},
      {"selector functions", all, "s.css", "a:not(.x, .y) , b:nth-child(2n + 1) {x:1}",
       "a:not(.x, .y),b:nth-child(2n + 1){x:1}"},
      {"server template tags", all, "a.html",
       "{% block css %}\r#{{ id }}_map { width : {{ w }}px; float: {{ d|yesno:\"right, left\" }} ; }\r{% endblock %}",
       "{% block css %}\r#{{ id }}_map{width:{{ w }}px;float:{{ d|yesno:\"right, left\" }}}{% endblock %}"},
      {"template page braces", all, "list.tpl", ".a { color : red }\r.b {\r  margin : 0 }\r",
       ".a{ color:red}.b{\r  margin:0}"},
      {"a class named like a property", all, "s.css", ".--x:hover {a : b}", ".--x:hover{a:b}"},
      // An escaped byte is part of a class name: the blank after it is a
      // descendant combinator, and a hack's escape keeps its place.
      {"escaped punctuation in names", all, "s.css",
       ".a\\: .b, .c\\, .d, .e\\{ f, .g\\;  h {x : 1}\ri {color : red\\9 ;}",
       ".a\\: .b,.c\\, .d,.e\\{ f,.g\\;  h{x:1}i{color:red\\9}"},
  };
  test::expectCases(OptimizeModule::OptimizeCSS, cases);
}

// Only a value of three doubled web-safe digits shortens, exactly as the
// pairwise folding "00" -> "0", ..., "FF" -> "F" would decide.
TEST(OptimizeCSS, ColourShorteningMatchesPairFolding) {
  // Without layout settings a lone "#rrggbb;" can change in its colour alone, so the whole output
  // can be compared.
  const Settings none = minifySettings({});
  // Seven digits that shorten when doubled, in both cases for the letters, and "a", which does
  // not.
  const std::string alphabet = "03cfCF9a";
  std::string six(6, '0');
  // Counts the colours expected to shorten, so that a mistake in the folding below cannot pass
  // unnoticed.
  int shortened = 0;
  // 262144 is 8 to the power of 6: every six-byte string over the alphabet occurs once.
  for (int n = 0; n < 262144; ++n) {
    int v = n;
    // Writes n in base 8, lowest digit first: n = 1 gives "300000" and n = 8 gives "030000".
    for (char& ch : six) ch = alphabet[v % 8], v /= 8;
    std::string w = six;
    // Folding halves the length at best, so three bytes remain only if all six were paired:
    // "CCcc00" gives "Cc0", while "0CC000" gives "0C00" and is expected back unchanged.
    for (const char* p : {"00", "33", "66", "99", "cc", "ff", "CC", "FF"})
      w = text::replaceAllBytes(w, p, std::string(1, p[0]));
    const std::string in = "#" + six + ";";
    const std::string want = w.size() == 3 ? "#" + w + ";" : in;
    std::string got = OptimizeModule::OptimizeCSS(in, "s.css", none);
    // Red is the one colour with a shorter name here, and the name is the same for both cases of
    // the digit.
    if (want == "#f00;" || want == "#F00;") ASSERT_EQ(got, "red;");
    else ASSERT_EQ(got, want) << in;
    shortened += w.size() == 3;
  }
  EXPECT_EQ(shortened, 7 * 7 * 7);  // every letter but "a" pairs
}

}  // namespace
}  // namespace trimora
