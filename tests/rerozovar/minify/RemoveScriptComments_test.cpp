#include <gtest/gtest.h>

#include "rerozovar/minify/MinifyTestSupport.h"
#include "rerozovar/minify/OptimizeModule.h"

namespace trimora {
namespace {

using test::minifySettings;

using Case = test::MinifyCase;

TEST(RemoveScriptComments, BothOffGivesTheInputBack) {
  const std::string in = "\r\r// a\r/* b */ x = 1; # c\r\r\r' d\r////";
  EXPECT_EQ(OptimizeModule::RemoveScriptComments(in, "a.asp", minifySettings({})), in);
}

TEST(RemoveScriptComments, Cases) {
  const Settings lines = minifySettings({"RemoveCommentsJS"});
  const Settings blocks = minifySettings({"RemoveBlockCommentsJS"});
  const Settings both = minifySettings({"RemoveCommentsJS", "RemoveBlockCommentsJS"});
  const Settings css = minifySettings({"RemoveBlockCommentsJS", "RemoveCSScomments"});
  const Case cases[] = {
      {"comment after code", lines, "a.js", "x = 1; // note\ry = 2;\r", "x = 1; \ry = 2;\r"},
      {"first byte is no comment start", lines, "a.js", "// top\rx();", "// top\rx();"},
      {"glued comment stays", lines, "a.js", "x();// c\r", "x();// c\r"},
      {"comment without blank", lines, "a.js", "a();\r//c\rb();\r", "a();\rb();\r"},
      {"indent stays as a line", lines, "a.js", "a();\r  // c\rb();\r", "a();\r  \rb();\r"},
      {"single blank indent goes", lines, "a.js", "a();\r // c\rb();\r", "a();\rb();\r"},
      {"copyright stays", lines, "a.js", "a();\r// Copyright 2020\r", "a();\r//  Copyright 2020\r"},
      // The template engine reads its statements in comments too.
      {"template statements stay", both, "a.html",
       "{% if x %}a(); // thin {% endif %}\r/* {% block b %}{% endblock %} */\r// {{ x }} goes\r",
       "{% if x %}a(); //  thin {% endif %}\r/* {% block b %}{% endblock %} */\r"},
      // The "%>" of the last ASP block follows on the page: no line end
      // goes before it.
      {"last asp block", both, "a.asp", "% x = 1\r\t' note\r<^7@q3klmzab\x06" "2%= b ",
       "% x = 1\r\t\r<^7@q3klmzab\x06" "2%= b "},
      {"php pages are no such templates", both, "a.php",
       "?\x06php\rx();\r// key '{%'\r/* '{%' */\r", "?\x06php\rx();\r"},
      {"doctype keeps glued comments", lines, "a.js", "!DOCTYPE\r//c\r// d\r", "!DOCTYPE\r//c\r"},
      {"apple inc keeps the line break", lines, "a.js", "a = 1 // Apple Inc\rb = 2\r",
       "a = 1 \rb = 2\r"},
      {"xml text gets no line end", lines, "a.js", "xml x // c", "xml x //  c"},
      {"html closer untouched", lines, "a.js", "<!--\rf();\r//-->\r", "<!--\rf();\r//-->\r"},
      {"slash runs in comments", lines, "a.js", "x;//////// c\r", "x;// c\r"},
      {"slashes in strings stay", lines, "a.js", "u = 'a////b // c';\r", "u = 'a////b // c';\r"},
      {"opener in a string", lines, "a.js", "var s = 'see // here';\r", "var s = 'see // here';\r"},
      {"opener in a regex", lines, "a.js", "r = / \\/\\/ x/;\r", "r = / \\/\\/ x/;\r"},
      {"opener in a template", lines, "a.js", "t = `a\r // b`;\r", "t = `a\r // b`;\r"},
      {"line comment inside a block comment", both, "a.js", "a();\r/* see // x\r*/ b();\r",
       "a();\r b();\r"},
      {"block comment", blocks, "a.js", "a = 1; /* x */\r", "a = 1; \r"},
      {"block comment keeps a statement end", blocks, "a.js", "x = 1 /*\r*/ y = 2\r",
       "x = 1 \r y = 2\r"},
      {"bang comment stays", blocks, "a.js", "a; /*! keep */\r", "a; /*! keep */\r"},
      {"glued block comment stays", blocks, "a.js", "a;/* x */\r", "a;/* x */\r"},
      {"block opener in a string", blocks, "a.js", "s = ' /* x */ ';\r", "s = ' /* x */ ';\r"},
      {"css page keeps block comments", blocks, "a.css", "a{x:1} /* c */\r", "a{x:1} /* c */\r"},
      {"css comments when asked", css, "a.css", "a{x:1} /* c */\r", "a{x:1} \r"},
      {"css slashes are no comment", lines, "a.css", "a{b:url(//x/y) } // c\r",
       "a{b:url(//x/y) } // c\r"},
      {"asp comment after tab", lines, "x.asp", "%\x05\r\t' note\rx = \"don't\"\r",
       "%\x05\r\t\rx = \"don't\"\r"},
      {"asp quote after blank stays", lines, "x.asp", "%\x05 x = 1 ' note\r", "%\x05 x = 1 ' note\r"},
      {"asp quote in a string", lines, "x.asp", "%\x05\r\tx = \"a\t' b\"\r",
       "%\x05\r\tx = \"a\t' b\"\r"},
      {"unreadable block left alone", lines, "x.asp", "%\x05\r\tx = \"a\r\t' b\"\r",
       "%\x05\r\tx = \"a\r\t' b\"\r"},
      {"quotes outside asp pages", lines, "x.html", "%\x05\r' note\r", "%\x05\r' note\r"},
      {"php hash comments", lines, "x.php",
       "?\x06php\r$a = \"Item # 5\";\r# note\r$b = 1; # tail\r",
       "?\x06php\r$a = \"Item # 5\";\r$b = 1; \r"},
      {"php hash with brace stays", lines, "x.php", "?\x06php\r# { x\r", "?\x06php\r# { x\r"},
      {"php hash line ends", lines, "x.php", "?\x06php\r#\r$a = 1; ##\r", "?\x06php\r$a = 1; \r"},
      {"php colour in a string", lines, "x.php", "?\x06php\recho \"#fff # x\";\r",
       "?\x06php\recho \"#fff # x\";\r"},
      {"marker keeps the comment", lines, "a.html",
       "script\x06>a(); // c<^7@q3defstu2script>b();\r",
       "script\x06>a(); //  c<^7@q3defstu2script>b();\r"},
      {"markup of a php page is not code", both, "x.php",
       "<p>Don't // stop</p>\r<?php // c\r$a = 1; ?>", "<p>Don't // stop</p>\r<?php \r$a = 1; ?>"},
      {"style block of a store", css, "a.html",
       "script\x06>a(); /* c */\r<^7@q3jklyza2style type=\"text/css\">p { } /* d */\r",
       "script\x06>a(); \r<^7@q3jklyza2style type=\"text/css\">p { } \r"},
      // A tab after the opener counts as its blank; a tab after "//" or "#"
      // in a string is no comment.
      {"tab after slashes", lines, "a.js", "!DOCTYPE\ra();\r//\tc\rs = '//\tx';\r",
       "!DOCTYPE\ra();\rs = '//\tx';\r"},
      {"tab after hash", lines, "x.php", "?\x06php\r#\tnote\r$a = \"#\tx\";\r",
       "?\x06php\r$a = \"#\tx\";\r"},
      {"tidying", lines, "a.js", "\r\ra\r\r\r\rb\r \rc", "\ra\rb\rc"},
      // Code keeps its last line as it ended: a bundle without a line end
      // at its end gets none, one with a line end keeps it.
      {"no line end put on", both, "a.js", "(()=>{var e=1})()}", "(()=>{var e=1})()}"},
      {"a last comment leaves none", both, "a.js", "f(); // note", "f(); "},
      {"a last block comment neither", both, "a.js", "f() /* a\r b */", "f() "},
      {"a line end at the end stays", both, "a.js", "f()}\r", "f()}\r"},
      // A script's line ends also include the line and paragraph separators
      // (U+2028, U+2029): the code after one is no part of the comment. In
      // a text that is not UTF-8 their bytes may be halves of other
      // characters, and the comment runs to its line end.
      {"line separator ends a comment", lines, "a.js", "x = 1; // a\xE2\x80\xA8y = 2;\r",
       "x = 1; //  a\xE2\x80\xA8y = 2;\r"},
      {"paragraph separator ends a comment", lines, "a.js",
       "x = 1 //\xE2\x80\xA9+ 2\r<!-- c\xE2\x80\xA8y = 3\r",
       "x = 1 // \xE2\x80\xA9+ 2\r<!-- c\xE2\x80\xA8y = 3\r"},
      {"separator bytes in a two-byte set", lines, "a.js", "x = 1; // \x82\xA0\xE2\x80\xA8\ry = 2;\r",
       "x = 1; \ry = 2;\r"},
  };
  test::expectCases(OptimizeModule::RemoveScriptComments, cases);
}

// In a page taken as XHTML the comments that wrap a script or a style in a
// CDATA section stay (the "<" and "&" of the code would not be XML without
// them); the other comments go as anywhere.
TEST(RemoveScriptComments, XhtmlKeepsTheCdataWrappers) {
  const Settings both = minifySettings({"RemoveCommentsJS", "RemoveBlockCommentsJS",
                                        "RemoveCSScomments"});
  const std::string script = "script\x06>\r//<![CDATA[\rvar c = 1 < 2; // c\r//]]>\r"
                             "<^7@q3defstu2script>\r/* <![CDATA[ */\rd();\r/* ]]> */\r";
  EXPECT_EQ(test::visible(OptimizeModule::RemoveScriptComments(script, "a.html", both, true)),
            test::visible("script\x06>\r// <![CDATA[\rvar c = 1 < 2; \r// ]]>\r"
                          "<^7@q3defstu2script>\r/* <![CDATA[ */\rd();\r/* ]]> */\r"));
  EXPECT_EQ(test::visible(OptimizeModule::RemoveScriptComments(script, "a.html", both, false)),
            test::visible("script\x06>\rvar c = 1 < 2; \r<^7@q3defstu2script>\rd();\r"));
}

}  // namespace
}  // namespace trimora
