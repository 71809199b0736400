#include <gtest/gtest.h>

#include "rerozovar/minify/MinifyTestSupport.h"
#include "rerozovar/minify/OptimizeModule.h"

namespace trimora {
namespace {

using test::minifySettings;
using test::visible;

using Case = test::MinifyCase;

TEST(OptimizeScript, DocumentedExamples) {
  const Settings all = test::layoutAllOn();
  const Settings none = minifySettings({});
  const Case cases[] = {
      {"all on", all, "a.js",
       "function f(a) {\r\tvar x = a + 1;\r\tif (x > 2) {\r\t\tx = 2;\r\t}\r\treturn x;\r}\r",
       "function f(a){var x=a+1;if (x > 2){x=2;}\rreturn x;}\r"},
      {"all off", none, "a.js", "\r\rif (a) { b = c ; }\r\r\r  d = e + f\r",
       "\rif (a){b=c;}\r\r d=e+f\r"},
      {"blank before comment", none, "a.js", "x = 1; // note\r", "x=1;// note\r"},
      {"url in a string", all, "a.js", "u = \"http://a.b/c\";\rv = 1;\r",
       "u=\"http://a.b/c\";v=1;"},
      {"slash comment keeps line breaks", all, "a.js", "a = 1;\r//x\rb = 2;\r}\r",
       "a=1;\r//x\rb=2;\r}\r"},
      {"counter keeps line breaks", all, "a.js", "var Counter = 1;\rf();\r",
       "var Counter=1;\rf();\r"},
      {"three leading CRs, full returns", all, "a.js", "\r\r\rx;", "\rx;"},
      {"three leading CRs, no returns", none, "a.js", "\r\r\rx;", "x;"},
      {"braces on lines of their own", all, "a.js", "}\r}\r}", "}}}"},
      {"braces without returns", none, "a.js", "}\r}\r}", "}\r}\r}"},
      {"braces separated by blanks", none, "a.php", "} } } }", "}}}}"},
      {"php page keeps operator blanks", minifySettings({"RemoveReturns", "AllReturns"}), "a.php",
       "a = b + c;  d = e;", "a = b + c;\rd = e;"},
      {"csp page keeps operator blanks", none, "a.csp", "a = b;", "a = b;"},
      {"tokens in the text stay", none, "a.js", "s = '@#1$%^&';", "s='@#1$%^&';"},
      {"long blank runs", minifySettings({"RemoveSpace"}), "a.php",
       "a" + std::string(1500, ' ') + "}", "a }"},
  };
  test::expectCases(OptimizeModule::OptimizeScript, cases);
}

// What the original meant must survive: literals, comments, ASI and operators.
TEST(OptimizeScript, KeepsMeaning) {
  const Settings all = test::layoutAllOn();
  const Case cases[] = {
      {"comment line not joined", all, "a.js", "// call f();\rf(1);\r", "// call f();\rf(1);"},
      {"comment after code not joined", all, "a.js", "a();  // then b();\rb();\r",
       "a();// then b();\rb();"},
      {"string blanks", all, "a.js", "s = 'a = { b ; }  ,  c';\r", "s='a = { b ; }  ,  c';"},
      {"regex blanks", all, "a.js", "r = /a +;  b/g;\r", "r=/a +;  b/g;"},
      // The ")" of an if, for, while or with head is followed by a statement,
      // and a "/" there opens a regular expression, not a division.
      {"regex after a statement head", all, "a.js",
       "for (i = 0; i < n; ++i) /^ {0,3}x/.test(a[i]);\rif (a) /'/.test(b); s = 'x  ,  y';\r",
       "for (i=0;i < n;++i) /^ {0,3}x/.test(a[i]);if (a) /'/.test(b);s='x  ,  y';"},
      {"regex after export default", all, "a.js", "export default /a = b;  c/g;\r",
       "export default /a = b;  c/g;"},
      {"regex after extends", all, "a.js", "class A extends /a = b;  c/.constructor {}\r",
       "class A extends /a = b;  c/.constructor{}\r"},
      {"regex after a for await head", all, "a.js",
       "for await (const x of xs) /a = b;  c/g.test(x);\r",
       "for await (const x of xs) /a = b;  c/g.test(x);"},
      {"division after a call", all, "a.js",
       "x = f(a) / 2 + g(b) / 3;\ry = o.if(a) / 2;\rz = m.default / 2 / k;\r",
       "x=f(a) / 2+g(b) / 3;y=o.if(a) / 2;z=m.default / 2 / k;"},
      {"template literal", all, "a.js", "t = `a\r    {  ${ x + 1 }  ;\r`;\r",
       "t=`a\r    {  ${ x + 1 }  ;\r`;"},
      {"unary plus", all, "a.js", "x = a + +b;\ry = a + ++b;\r", "x=a+ +b;y=a+ ++b;"},
      {"unary minus", all, "a.js", "x = a - -b;\r", "x=a - -b;"},
      {"no semicolons", all, "a.js", "var a = 1\rvar b = 2\r", "var a=1\rvar b=2\r"},
      {"tab between words", all, "a.js", "var\tx = typeof\ty;\r", "var x=typeof y;"},
      {"html comment closer as a line comment", all, "a.js", "<!--\rf();\r//-->\r",
       "<!--\rf();//-->\r"},
      {"closer after statement", all, "a.js", "f();\r-->\r", "f();\r-->\r"},
      {"unreadable block left alone", all, "a.js", "s = 'open;\r  x = 1;\r",
       "s = 'open;\r  x = 1;\r"},
      // A server-side template's statements and output tags are its code,
      // read by blanks ("a==b" is no comparison to it): they stay as written.
      {"server template tags", all, "a.html",
       "{% if a == b %}\rvar x = 1;\r{% endif %}\rn = {{ count }} / 2;\rm = {{ a|add:\"1\" }} ;\r"
       "k = <%= @items.size + 1 %> ;\rif (a) {\r  {{ m }}.n = 1;\r}\r",
       "{% if a == b %}\rvar x=1;{% endif %}\rn={{ count }} / 2;m={{ a|add:\"1\" }};"
       "k=<%= @items.size + 1 %>;if (a){ {{ m }}.n=1;}\r"},
      // A template page's engine reads "{" and a blank as a brace, "{" and
      // anything else as one of its tags.
      {"template page braces", all, "list.tpl",
       "function f() {\r  return 1;\r}\rvar o = { a : 1 };\r{if $x}go();{/if}\r",
       "function f(){\r  return 1;}\rvar o={ a : 1};{if $x}go();{/if}\r"},
      // Scripts read the no-break, ideographic and other wide spaces and
      // U+FEFF as blanks: after "return", "=" or "(" written with one, a "/"
      // opens a regular expression. In a text that is not UTF-8 the same bytes are no
      // blank, and nothing after them is taken for a literal.
      {"regex after a wide blank", all, "a.js",
       "function f(x) { return\xC2\xA0/a  b ; c/.test(x); }\rr =\xE3\x80\x80/x  y ; z/g;\r"
       "q = (\xEF\xBB\xBF/p , q/);\r",
       "function f(x){return\xC2\xA0/a  b ; c/.test(x);}\rr=\xE3\x80\x80/x  y ; z/g;"
       "q=(\xEF\xBB\xBF/p , q/);"},
      {"wide blank bytes in a two-byte set", all, "a.js", "s = '\x82\xA0';\rr = a\xC2\xA0/ b ;\r",
       "s='\x82\xA0';r=a\xC2\xA0/ b;"},
      {"vbscript quote comment", all, "a.vbs", "x = 1 ' it's = done\rMsgBox \"a  ,  b\"\r",
       "x=1 ' it's = done\rMsgBox \"a  ,  b\"\r"},
  };
  test::expectCases(OptimizeModule::OptimizeScript, cases);
}

TEST(OptimizeScript, StoreBlocksAreReadOnTheirOwn) {
  const Settings all = test::layoutAllOn();
  // An unreadable first block does not spoil the second; markers and the
  // tag heads come through untouched.
  const std::string store = "script\x06 type=\"text/javascript\">s = 'open;\r"
                            "<^7@q3defstu2script language = \"VBScript\">x = 1 ' a = b\r"
                            "<^7@q3defstu3script>if (a) {\r  b = 1;\r}\r";
  const std::string want = "script\x06 type=\"text/javascript\">s = 'open;\r"
                           "<^7@q3defstu2script language = \"VBScript\">x=1 ' a = b\r"
                           "<^7@q3defstu3script>if (a){b=1;}\r";
  EXPECT_EQ(visible(OptimizeModule::OptimizeScript(store, "index.html", all)), visible(want));
}

// Client-side templates and data in script elements are no script code: the
// comment remover and the minifier pass them by, byte for byte.
TEST(OptimizeScript, ScriptsOfOtherTypesStayAsTheyAre) {
  const Settings all = test::minifySettings({"AllTabs", "RemoveSpace", "RemoveReturns", "AllReturns",
                                             "RemoveCommentsJS", "RemoveBlockCommentsJS"});
  const std::string tpl = "script\x06 type=\"text/x-template\"\r id=\"t\">\r<h2>  {{ title }}  </h2>\r"
                          "<pre>\r    x  =  1; // not a comment\r</pre>\r";
  const std::string json = "<^7@q3defstu2script type=\"application/ld+json\">\r{ \"a\" :  1 }\r";
  const std::string js = "<^7@q3defstu3script>\r  var a  =  1; // c\r";
  const std::string out = OptimizeModule::OptimizeScript(
      OptimizeModule::RemoveScriptComments(tpl + json + js, "index.html", all), "index.html", all);
  EXPECT_EQ(visible(out), visible(tpl + json + "<^7@q3defstu3script>\rvar a=1;"));
}

}  // namespace
}  // namespace trimora
