#include "rerozovar/attributes/TagAttributes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CpuTime.h"
#include "support/Slowdown.h"

using namespace trimora;
using namespace trimora::attributes;

namespace {

// A tag as its name and its valued attributes: "a href=x title=y".
std::string described(std::string_view name, const StartTag& tag) {
  std::string t(name);
  for (const TagAttribute& a : tag.attributes)
    if (a.hasValue) t += " " + std::string(a.name) + "=" + std::string(a.value);
  return t;
}

// Each tag that the walk hands over.
std::vector<std::string> markupTags(std::string_view page) {
  std::vector<std::string> out;
  forEachMarkupTag(page, [&](const MarkupTag& m) { out.push_back(described(m.name, m.tag)); });
  return out;
}

using Tags = std::vector<std::string>;

TEST(TagReading, AQuotedValueHoldsWhatABrowserReadsInIt) {
  const struct {
    const char* page;
    Tags tags;
  } cases[] = {
      {R"P(<a href="core.html#<directory>">x</a>)P", {"a href=core.html#<directory>"}},
      {R"P(<img title="<-" alt='<b>' src="left.gif">)P", {"img title=<- alt=<b> src=left.gif"}},
      {R"P(<a href="#c" onclick="load(<?php echo $n; ?>)">)P", {"a href=#c onclick=load(<?php echo $n; ?>)"}},
      // A value left open takes the next tag's quote and breaks on what
      // follows it: that tag is still read.
      {R"P(<a title="open><a href="y">)P", {"a href=y"}},
      {"<a href=\"never closes><b>", {"b"}},
      // "<" and quotes among the attributes, outside any value.
      {"<img src=\"a.gif\" <^7@q3abcdef3\x06>><i>", {"i"}},
      {R"P(<a "x"><i>)P", {"i"}},
  };
  for (const auto& c : cases) EXPECT_EQ(markupTags(c.page), c.tags) << c.page;
}

TEST(TagReading, ServerCodeEndsWhereItsInterpreterEndsIt) {
  const struct {
    const char* page;
    Tags tags;
  } cases[] = {
      // "?>" in strings, block comments and heredocs is part of the code.
      {R"P(<?php $re = '~(?>"[^"]*")~'; echo '<a href="in-code">'; ?><a href="after">)P", {"a href=after"}},
      {R"P(<?php /* ?> */ echo "<a href='c'>"; ?><a href="after">)P", {"a href=after"}},
      {"<?php echo <<<EOT\n?> <a href=\"h\">\nEOT;\n?><a href=\"after\">", {"a href=after"}},
      // A line comment ends at "?>".
      {R"P(<?php // note ?><a href="after">)P", {"a href=after"}},
      {R"P(<?xml version='1.0'?><a href="after">)P", {"a href=after"}},
      // Code whose string never closes ends at its first "?>", and so does
      // all later code of the page.
      {R"P(<?php $s = "open; ?><a href='one'><?php $t = '?>'; ?><b>)P", {"a href=one", "b"}},
      {R"P(<% s = "%>" %><a href="after">)P", {"a href=after"}},
  };
  for (const auto& c : cases) EXPECT_EQ(markupTags(c.page), c.tags) << c.page;
}

TEST(TagReading, TheWalkStaysLinear) {
  auto repeated = [](std::string_view part) {
    std::string s;
    while (s.size() < 2 * 1024 * 1024) s += part;
    return s;
  };
  const std::string pages[] = {
      // Values that run over tags, in both quotes, closed or left open.
      repeated("<a x=\"<b y='<i z=\"'>"),
      repeated("<a x=\"> <b y='>\" <i z=' "),
      "<a x='" + repeated("<b y=\"> "),
      repeated("<a x=\">\"=<b y='>'<"),
      // Server code whose strings hold "?>", or never close.
      repeated("<?php $a = '?>'; ?><a href=\"x\">"),
      "<?php $a = \"" + repeated("?><a href='x'><?php "),
      repeated("<?php /* ?> <a x=\"") + "*/",
  };
  for (const std::string& page : pages) {
    std::size_t seen = 0;
    const double t = trimora::testing::cpuSecondsOf([&] {
      forEachMarkupTag(page, [&](const MarkupTag&) { ++seen; });
    });
    EXPECT_LT(t, 5.0 * trimora::testing::kSlowdown) << page.substr(0, 40) << ": " << t << " s";
  }
}

}  // namespace
