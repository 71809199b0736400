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
  const Case cases[] = {
      {"escapes stay when off", minifySettings({}), "a.php",
       "echo \"a\\n\"; $s = implode(\"\\t\", $rows);", "echo \"a\\n\"; $s = implode(\"\\t\", $rows);"},
      {"echo loses its newline", n, "a.php", "echo \"a\\n\";", "echo \"a\";"},
      {"implode separator", t, "a.php", "$s = implode(\"\\t\", $rows);",
       "$s = implode(\"\",$rows);"},
      {"echo without semicolon", tn, "a.php", "echo \"a\\n\"", "echo \"a\\n\""},
      {"implode without dollar", tn, "a.php", "implode(\"\\t\");", "implode(\"\\t\");"},
      {"output holding a php quote", n, "a.php", "$output = '?php'.\"\\n\";",
       "$output = '?php'.\"\\n\";"},
      {"other output statements", n, "a.php", "$output = \"x\\n\";", "$output = \"x\";"},
      {"whole identifiers only", n, "a.php", "$match = \"\\n\"; $mail = \"\\n\"; $format = \"\\n\";",
       "$match = \"\\n\"; $mail = \"\\n\"; $format = \"\\n\";"},
      {"keyword variables", n, "a.php", "$ma = \"\\n\"; $for = \"\\n\"; $gen = \"\\n\";",
       "$ma = \"\"; $for = \"\"; $gen = \"\";"},
      {"capital ECHO is not searched", n, "a.php", "ECHO \"\\n\";", "ECHO \"\\n\";"},
      {"statement ends at code semicolon", n, "a.php", "echo \"a;b\\n\"; $x = \"\\n\";",
       "echo \"a;b\"; $x = \"\\n\";"},
      {"escaped backslash stays", n, "a.php", "echo \"a\\\\n\";", "echo \"a\\\\n\";"},
      {"namespace in code stays", n, "a.php", "echo \\net\\f(\"\\n\");", "echo \\net\\f(\"\");"},
      {"not lasso keeps line ends", all, "a.php", "a;\rb;\r}\r}\r", "a;\rb;\r}}\r"},
      {"lasso joins", all, "a.las", "a;\rb; \r]\r[", "a;b;]["},
      {"lasso script in text", all, "a.html", "?LassoScript\ra;\rb;\r", "?LassoScript\ra;b;"},
      {"leading line breaks keep one", all, "a.php", "\r\r\rx", "\rx"},
      {"operator blanks stay", all, "a.php", "$a   =   $b  +  $c ,  $d;", "$a = $b  +  $c ,  $d;"},
      {"string blanks stay", all, "a.php", "$a = \"x   =   y\r   z\";\r", "$a = \"x   =   y\r   z\";\r"},
      {"hash comment is not code", all, "a.php", "# a   =   b\r$x = 1;", "# a   =   b\r$x = 1;"},
      {"markup around php stays", all, "a.php", "<p>\r   a   =   b\r</p><?php\r  $x   =   1;\r?>",
       "<p>\r   a   =   b\r</p><?php\r$x = 1;\r?>"},
  };
  test::expectCases(OptimizeModule::OptimizePHP, cases);
}

}  // namespace
}  // namespace trimora
