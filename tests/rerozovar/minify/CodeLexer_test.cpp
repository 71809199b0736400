#include "rerozovar/minify/CodeLexer.h"

#include <gtest/gtest.h>

#include <string>

namespace trimora {
namespace {

// Where server code ends, as the markup steps of a page that is not cut
// into blocks see it: "|" marks the end; "<" at 0 opens the code.
TEST(ServerCodeEnds, PhpEndsWhereThePhpInterpreterLeavesIt) {
  for (const std::string c : {
           "<?php $a = \"?>\"; $b = '?>'; ?>|<p>",
           "<?php /* ?> */ ?>|<p>",
           "<?php // c ?>| ?>",
           "<?php # c ?>| ?>",
           "<?xml version=\"1.0\"?>|<p>",
           "<?php echo \"a\";\r|",
           // Heredocs and nowdocs hold text: a closer in them ends nothing.
           "<?php $h = <<<EOT\r<?xml version=\"1.0\"?>\r// ?>\rEOT;\r?>|<p>",
           "<?php $h = <<<'EOT'\r<?php exit()?>\rEOT . <<< \"X\"\r?>\rX; ?>|",
           "<?php f(<<<EOT\n  ?>\n  EOTX\n  EOT, 1); ?>|",
           "<?php $h = <<<E\r\nE;?>|",
           // Code the lexer cannot read ends at its first closer.
           "<?php $h = <<<EOT\r?>|\rEOX;\r?>",
           "<?php $h = <<<\r?>| ?>",
           "<?php $a = \"open ?>| x",
           // ASP code ends at its first closer, in a string or not.
           "<% s = \"%>| %>",
       }) {
    const std::size_t bar = c.find('|');
    std::string text = c;
    text.erase(bar, 1);
    EXPECT_EQ(minify::ServerCodeEnds(text).after(0), bar) << c;
  }
}

// After code it could not read, the rest of the text's PHP code ends at its
// first "?>": a scan never lexes the same bytes again.
TEST(ServerCodeEnds, AfterUnreadableCodeTheFirstCloserEndsTheRest) {
  const std::string text = "<?php $h = <<<E\r?>\rX;\r?><p><?php $a = \"?>\"; ?>";
  minify::ServerCodeEnds ends(text);
  EXPECT_EQ(ends.after(0), text.find("?>") + 2);
  const std::size_t second = text.find("<p>") + 3;
  EXPECT_EQ(ends.after(second), text.find("?>", second) + 2);
}

// Which script elements hold code the minifiers know; the rest (templates,
// data, other languages) is kept byte for byte.
TEST(ScriptContent, ByTypeThenLanguage) {
  using minify::ScriptContent;
  const struct {
    const char* tag;
    ScriptContent content;
  } cases[] = {
      {"script>", ScriptContent::JavaScript},
      {"script\x06 type=\"\">", ScriptContent::JavaScript},
      {"SCRIPT TYPE='Text/JavaScript; charset=utf-8'>", ScriptContent::JavaScript},
      {"script type=module async>", ScriptContent::JavaScript},
      {"script\r  type=\"application/x-javascript\"\r  id=\"a\">", ScriptContent::JavaScript},
      {"script language=\"JavaScript1.2\">", ScriptContent::JavaScript},
      {"script nonce=\"<?php echo \"n>\"; ?>\" type=\"text/template\">", ScriptContent::Other},
      {"script type=\"text/vbscript\">", ScriptContent::VBScript},
      {"script language=vbscript>", ScriptContent::VBScript},
      {"script language=\"php\">", ScriptContent::Php},
      {"script type=\"text/javascript\" language=\"php\">", ScriptContent::JavaScript},
      {"script data-type=\"text/javascript\" type=\"text/template\">", ScriptContent::Other},
      {"script type=\"text/x-handlebars-template\">", ScriptContent::Other},
      {"script type=\"application/ld+json\">", ScriptContent::Other},
      {"script type=importmap>", ScriptContent::Other},
      {"script type=\"text/babel\">", ScriptContent::Other},
      {"script language=\"lasso\">", ScriptContent::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(minify::scriptContent(c.tag), c.content) << c.tag;
}

}  // namespace
}  // namespace trimora
