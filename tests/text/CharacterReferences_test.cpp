#include "text/CharacterReferences.h"

#include <gtest/gtest.h>

namespace trimora::text {
namespace {

TEST(CharacterReferences, DecodeAsABrowserReadsAnAttributeValue) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"web&#45;&#45;browse.html", "web--browse.html"},
      {"a&#x2D;b&#X2d;c&#45d", "a-b-c-d"},          // ";" may be missing after digits
      {"x.html?a=1&amp;b=2", "x.html?a=1&b=2"},
      {"caf&eacute;.html", "caf\xC3\xA9.html"},
      {"&lt;&gt;&quot;&apos;&sol;", "<>\"'/"},
      {"&amp", "&"},                                // an old name needs no ";"
      {"?a=1&copy=2", "?a=1&copy=2"},               // ... unless "=" follows
      {"&ampx", "&ampx"},                           // ... or a letter
      {"&not;it &not it", "\xC2\xACit \xC2\xAC it"},
      {"&apos", "&apos"},                           // a new name needs its ";"
      {"&nosuch; & &# &#x; &;", "&nosuch; & &# &#x; &;"},
      {"&#0;&#xD800;&#x110000;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"&#150;&#x80;", "\xE2\x80\x93\xE2\x82\xAC"},  // C1 codes read as Windows-1252
      {"&#128512;", "\xF0\x9F\x98\x80"},
      {"&#99999999999999999999;", "\xEF\xBF\xBD"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeCharacterReferences(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace trimora::text
