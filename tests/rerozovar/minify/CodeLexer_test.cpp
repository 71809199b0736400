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

}  // namespace
}  // namespace trimora
