#include <gtest/gtest.h>

#include "rerozovar/minify/MinifyTestSupport.h"
#include "rerozovar/minify/OptimizeModule.h"

namespace trimora {
namespace {

using test::minifySettings;

using Case = test::MinifyCase;

TEST(OptimizePHP, Cases) {
  const Settings all = test::layoutAllOn();
  const Settings n = minifySettings({"AlsoNcode"});
  const Settings t = minifySettings({"AlsoTcode"});
  const Settings tn = minifySettings({"AlsoTcode", "AlsoNcode"});
  // Bare code is given as a markup page's PHP store holds it: the whole
  // text of a .php page is markup around its <? ?> blocks.
  const char* const code = "a.html";
  const Case cases[] = {
      {"escapes stay when off", minifySettings({}), code,
       "echo \"a\\n\"; $s = implode(\"\\t\", $rows);", "echo \"a\\n\"; $s = implode(\"\\t\", $rows);"},
      {"echo loses its newline", n, code, "echo \"a\\n\";", "echo \"a\";"},
      {"implode separator", t, code, "$s = implode(\"\\t\", $rows);",
       "$s = implode(\"\",$rows);"},
      {"echo without semicolon", tn, code, "echo \"a\\n\"", "echo \"a\\n\""},
      {"implode without dollar", tn, code, "implode(\"\\t\");", "implode(\"\\t\");"},
      {"output holding a php quote", n, code, "$output = '?php'.\"\\n\";",
       "$output = '?php'.\"\\n\";"},
      {"other output statements", n, code, "$output = \"x\\n\";", "$output = \"x\";"},
      {"whole identifiers only", n, code, "$match = \"\\n\"; $mail = \"\\n\"; $format = \"\\n\";",
       "$match = \"\\n\"; $mail = \"\\n\"; $format = \"\\n\";"},
      {"keyword variables", n, code, "$ma = \"\\n\"; $for = \"\\n\"; $gen = \"\\n\";",
       "$ma = \"\"; $for = \"\"; $gen = \"\";"},
      {"capital ECHO is not searched", n, code, "ECHO \"\\n\";", "ECHO \"\\n\";"},
      {"statement ends at code semicolon", n, code, "echo \"a;b\\n\"; $x = \"\\n\";",
       "echo \"a;b\"; $x = \"\\n\";"},
      {"escaped backslash stays", n, code, "echo \"a\\\\n\";", "echo \"a\\\\n\";"},
      {"namespace in code stays", n, code, "echo \\net\\f(\"\\n\");", "echo \\net\\f(\"\");"},
      {"not lasso keeps line ends", all, code, "a;\rb;\r}\r}\r", "a;\rb;\r}}\r"},
      {"lasso joins", all, "a.las", "a;\rb; \r]\r[", "a;b;]["},
      {"lasso script in text", all, "a.html", "?LassoScript\ra;\rb;\r", "?LassoScript\ra;b;"},
      {"leading line breaks keep one", all, code, "\r\r\rx", "\rx"},
      {"operator blanks stay", all, code, "$a   =   $b  +  $c ,  $d;", "$a = $b  +  $c ,  $d;"},
      {"string blanks stay", all, code, "$a = \"x   =   y\r   z\";\r", "$a = \"x   =   y\r   z\";\r"},
      {"hash comment is not code", all, code, "# a   =   b\r$x = 1;", "# a   =   b\r$x = 1;"},
      {"heredoc and nowdoc text stays", all, code,
       "$h  =  <<<EOT\r   a   =   b  # c\r\r\t// d  ?>\r  EOT;\r$n  =  <<<'X'\r\t} }\rX;",
       "$h = <<<EOT\r   a   =   b  # c\r\r\t// d  ?>\r  EOT;\r$n = <<<'X'\r\t} }\rX;"},
      {"markup around php stays", all, "a.php", "<p>\r   a   =   b\r</p><?php\r  $x   =   1;\r?>",
       "<p>\r   a   =   b\r</p><?php\r$x = 1;\r?>"},
  };
  test::expectCases(OptimizeModule::OptimizePHP, cases);
}

// A PHP or ASP page goes whole through the comment remover and then the
// server minifier. Its markup is sent as it stands, above all the text of
// preformatted, text-area, script and style elements, closed or not, and
// also where the page holds no server code at all.
TEST(ServerPages, TheirMarkupComesOutByteForByte) {
  const Settings all = minifySettings({"AllTabs", "RemoveSpace", "RemoveReturns", "AllReturns",
                                       "RemoveCommentsJS", "RemoveBlockCommentsJS"});
  struct Page {
    const char* name;
    std::string in, out;  // out empty: the page as it came in
  };
  const std::string pre = "<pre>\r  x\r\r\r# heading\r// note\r\ty";
  const Page pages[] = {
      {"a.php", "<p>a</p>\r" + pre, ""},
      {"a.php", "<p>a</p>\r" + pre + "</pre>\r", ""},
      {"a.php", "<textarea>\r// x\r\r\r\ty", ""},
      {"a.php", "<script>\rvar s = \"a    b\"; // c\r\r\r", ""},
      {"a.php", "<style>\rp { margin :  0 }  /* c */", ""},
      {"a.php", "<?php echo 1; ?>\r" + pre, ""},
      {"a.php", "<?php $h = <<<EOT\r" + pre + "\rEOT;\r?>\r" + pre, ""},
      // Around a heredoc that holds "?>" the code is minified; the heredoc
      // and the markup after the code are not.
      {"a.php", "<?php\r  $h  =  <<<EOT\r<?xml version=\"1.0\"?>\r" + pre + "\r  EOT;  # c\r?>\r" + pre,
       "<?php\r$h = <<<EOT\r<?xml version=\"1.0\"?>\r" + pre + "\r  EOT; \r?>\r" + pre},
      {"a.asp", "<p>\r'Tis the season\r" + pre, ""},
      {"a.asp", "<% x = 1 %>\r<p>\r'Tis the season\r" + pre, ""},
      // Code that runs to the end of the page is minified; the markup before
      // it and the code's strings are not.
      {"a.php", pre + "</pre>\r<?php\r  $s = \"a    b\"; # c\r\r\r",
       pre + "</pre>\r<?php\r$s = \"a    b\"; \r"},
  };
  for (const Page& p : pages) {
    const std::string out = OptimizeModule::OptimizePHP(
        OptimizeModule::RemoveScriptComments(p.in, p.name, all), p.name, all);
    EXPECT_EQ(test::visible(out), test::visible(p.out.empty() ? p.in : p.out)) << p.name;
  }
}

}  // namespace
}  // namespace trimora
