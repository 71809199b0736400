#include "text/Charset.h"

#include <gtest/gtest.h>

namespace t = trimora::text;

TEST(Charset, DecodeAndEncodeByName) {
  struct Case { const char* charset; std::string bytes; const char* utf8; };
  const Case cases[] = {
      {"iso-8859-1", "caf\xE9", "caf\xC3\xA9"},
      {"ISO-8859-1", "\xA0", "\xC2\xA0"},
      {"windows-1252", "\x80", "\xE2\x82\xAC"},
      {"macintosh", "\x8E", "\xC3\xA9"},
      {"x-mac-roman", "\xA5", "\xE2\x80\xA2"},
      {"UTF-8", "\xE2\x82\xAC", "\xE2\x82\xAC"},
  };
  for (const auto& c : cases) {
    const auto text = t::decode(c.bytes, c.charset);
    ASSERT_TRUE(text) << c.charset;
    EXPECT_EQ(*text, c.utf8) << c.charset;
    EXPECT_EQ(t::encode(*text, c.charset), c.bytes) << c.charset;
  }
  // A character the set has no form for, bytes that do not fit the set.
  EXPECT_FALSE(t::encode("\xE2\x86\x92", "iso-8859-1"));
  EXPECT_FALSE(t::decode("\xC3(", "UTF-8"));
  EXPECT_FALSE(t::encode("\xFF", "windows-1252")) << "the edited text is not UTF-8";
}

// A label is read as browsers read it: the legacy names stand for the
// wider sets that took their place, and the page goes back in that set
// byte for byte.
TEST(Charset, LabelsAreReadAsBrowsersReadThem) {
  struct Case { const char* label; std::string bytes; const char* utf8; };
  const Case cases[] = {
      {"shift_jis", "\x93\xfa\x96\x7b \x87\x40", "\xE6\x97\xA5\xE6\x9C\xAC \xE2\x91\xA0"},  // circled digit one
      {"Shift-JIS", "\x87\x40", "\xE2\x91\xA0"},
      {"gb2312", "\x81\x40", "\xE4\xB8\x82"},  // a character of GBK only
      {"GBK", "\x81\x40", "\xE4\xB8\x82"},
      {"iso-8859-1", "\x80 \x81", "\xE2\x82\xAC \xC2\x81"},
      {"us-ascii", "\x93x\x94", "\xE2\x80\x9Cx\xE2\x80\x9D"},
      {"latin1", "\x99", "\xE2\x84\xA2"},
      {"euc-kr", "\x81\x41", "\xEA\xB0\x82"},  // a character of windows-949 only
      {"ks_c_5601-1987", "\xB0\xA1", "\xEA\xB0\x80"},
      {"big5", "\x92\x77", "\xE3\x90\xB5"},  // a character of the Hong Kong set
      {"iso-8859-9", "\x80", "\xE2\x82\xAC"},
      {"tis-620", "\x80", "\xE2\x82\xAC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_TRUE(t::isKnownCharset(c.label));
    const auto text = t::decode(c.bytes, c.label);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, c.utf8);
    const t::EncodedPage back = t::encodePage(*text, c.label);
    ASSERT_TRUE(back.bytes);
    EXPECT_EQ(*back.bytes, c.bytes);
    // A whole page that declares it.
    const std::string page = std::string("<meta charset=\"") + c.label + "\">" + c.bytes;
    EXPECT_EQ(t::decodePage(page).text, std::string("<meta charset=\"") + c.label + "\">" + c.utf8);
  }
}

TEST(Charset, OnlyPlainNamesThatIconvKnows) {
  for (const char* known : {"utf-8", "UTF8", "iso-8859-15", "windows-1252", "macintosh", "US-ASCII"})
    EXPECT_TRUE(t::isKnownCharset(known)) << known;
  for (const char* unknown : {"", "no-such-set", "utf-8//IGNORE", "latin1 x", "../x"})
    EXPECT_FALSE(t::isKnownCharset(unknown)) << unknown;
  EXPECT_FALSE(t::decode("abc", "no-such-set"));
}

TEST(Charset, DeclarationOfAPage) {
  struct Case { const char* page; const char* want; };
  const Case cases[] = {
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">", "iso-8859-1"},
      {"<meta charset=\"windows-1252\">", "windows-1252"},
      {"<meta charset='macintosh'>", "macintosh"},
      {"<META CHARSET=utf-8>", "utf-8"},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><html>", "ISO-8859-15"},
      {"\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?>", "UTF-8"},
      {"@charset \"utf-8\"; body{}", ""},
      {"<meta charset=\"\"><p>charset=koi8-r</p>", "koi8-r"},
      {"<p>no declaration</p>", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(t::declaredCharset(c.page), c.want) << c.page;
}

TEST(Charset, DecisionPerFile) {
  struct Case { std::string bytes; const char* charset; std::string text; };
  const Case cases[] = {
      // The page's own declaration.
      {"<meta charset=iso-8859-1>\xE9", "iso-8859-1", "<meta charset=iso-8859-1>\xC3\xA9"},
      // Valid UTF-8 without a declaration stays UTF-8.
      {"<p>caf\xC3\xA9</p>", "UTF-8", "<p>caf\xC3\xA9</p>"},
      // Neither: windows-1252, its unassigned bytes kept as controls.
      {"\x80 \x81", "windows-1252", "\xE2\x82\xAC \xC2\x81"},
      // An unknown set falls back without a word.
      {"<meta charset=bogus-set>caf\xC3\xA9", "UTF-8", "<meta charset=bogus-set>caf\xC3\xA9"},
      // A declaration the bytes contradict falls back too.
      {"<meta charset=utf-8>\xE9", "windows-1252", "<meta charset=utf-8>\xC3\xA9"},
  };
  for (const auto& c : cases) {
    const t::DecodedPage page = t::decodePage(c.bytes);
    EXPECT_EQ(page.charset, c.charset) << c.bytes;
    EXPECT_EQ(page.text, c.text) << c.bytes;
  }
}

// Sets whose bytes of "<", quotes and blanks also stand inside other
// characters, found by their byte-order marks or their shifts.
TEST(Charset, PagesThatAreNoAsciiWithOtherBytes) {
  using namespace std::string_literals;
  struct Case { std::string bytes; const char* set; };
  const Case cases[] = {
      {"\xFF\xFE<\0p\0>\0"s, "UTF-16LE"},
      {"\xFE\xFF\0<\0p\0>"s, "UTF-16BE"},
      {"\xFF\xFE\0\0<\0\0\0"s, "UTF-32LE"},
      {"\0\0\xFE\xFF\0\0\0<"s, "UTF-32BE"},
      {"<p>\x1B$B$3$s\x1B(B</p>", "ISO-2022-JP-2"},
      {"<meta charset=iso-2022-jp><p>\x1B$B$3\x1B(B", "iso-2022-jp"},
      {"<p>\x1B$)C\x0E!!\x0F</p>", "ISO-2022-KR"},
      {"<p>\x1B$)A\x0E!!\x0F</p>", "ISO-2022-CN"},
      // ASCII-compatible pages: UTF-8 with its mark, 8-bit and multi-byte sets.
      {"\xEF\xBB\xBF<p>caf\xC3\xA9</p>", ""},
      {"<p>\x95\x5C</p>", ""},
      {"<p>\xE9 \x1B$B</p>", ""},  // an escape among 8-bit bytes shifts nothing
      {"<p>\x1B(J\\</p>", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(t::escapedOrWideCharset(c.bytes), c.set) << c.bytes;
  EXPECT_EQ(t::escapedOrWideAsUtf8("\xFF\xFE<\0p\0>\0\x68\x88"s), "\xEF\xBB\xBF<p>\xE8\xA1\xA8");
  EXPECT_EQ(t::escapedOrWideAsUtf8("<p title=\"\x1B$B!\"\x1B(B\">"), "<p title=\"\xE3\x80\x81\">");
  EXPECT_FALSE(t::escapedOrWideAsUtf8("<p>caf\xC3\xA9</p>"));
}

TEST(Charset, FilesWhoseBytesAreNoText) {
  using namespace std::string_literals;
  const std::string nulAt8000 = std::string(8000, 'a') + '\0';
  struct Case { std::string bytes; const char* why; };
  const Case cases[] = {
      {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, "a PNG image"},
      {"\xFF\xD8\xFF\xE0\0\x10JFIF"s, "a JPEG image"},
      {"GIF89a\x01\0\x01\0", "a GIF image"},
      {"RIFF\x24\0\0\0WEBPVP8 "s, "a WebP image"},
      {"PK\x03\x04\x14\0\0\0"s, "it holds NUL bytes"},  // a download saved as a page
      {"<p>a</p>\0"s, "it holds NUL bytes"},
      // Text: pages in UTF-16 and UTF-32 by their marks, a NUL only after
      // the first 8000 bytes, 8-bit and UTF-8 text, nothing.
      {"\xFF\xFE<\0p\0>\0"s, ""},
      {"\0\0\xFE\xFF\0\0\0<"s, ""},
      {nulAt8000, ""},
      {"<p>caf\xE9 \xC3\xA9 \x89PNG</p>", ""},
      {"GIF89 is a year", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(t::notTextBecause(c.bytes), c.why) << c.bytes;
}

TEST(Charset, SavingUsesTheSameDecision) {
  const t::DecodedPage page = t::decodePage("<meta charset=iso-8859-1>\xE9");
  const std::string set = t::charsetForSaving(page.text, page.charset);
  EXPECT_EQ(set, "iso-8859-1");
  EXPECT_EQ(t::encode(page.text, set), "<meta charset=iso-8859-1>\xE9");
  // No declaration: the set the file was read in.
  EXPECT_EQ(t::charsetForSaving("caf\xC3\xA9", "windows-1252"), "windows-1252");
  // A declaration added while editing wins.
  EXPECT_EQ(t::charsetForSaving("<meta charset=macintosh>", "UTF-8"), "macintosh");
  // A declaration the bytes contradicted when read keeps the set they were
  // read in; one the user changed names the set to save in.
  const t::DecodedPage wrong = t::decodePage("<meta charset=utf-8>\xE9");
  EXPECT_EQ(wrong.declared, "utf-8");
  EXPECT_EQ(t::charsetForSaving(wrong.text, wrong.charset, wrong.declared), "windows-1252");
  EXPECT_EQ(t::charsetForSaving("<meta charset=iso-8859-15>", "windows-1252", "utf-8"),
            "iso-8859-15");
}

TEST(Charset, EncodingAPageBack) {
  // Every byte read as windows-1252 goes back as itself, the five
  // unassigned ones too.
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const t::DecodedPage page = t::decodePage(all);
  ASSERT_EQ(page.charset, "windows-1252");
  EXPECT_EQ(t::encodePage(page.text, page.charset).bytes, all);

  // Where a character does not fit, the offset of its first byte.
  const t::EncodedPage arrow = t::encodePage("ab\xC3\xA9\xE2\x86\x92!", "iso-8859-1");
  EXPECT_FALSE(arrow.bytes);
  EXPECT_EQ(arrow.unfitAt, 4u);
  EXPECT_EQ(t::encodePage("\xE2\x86\x92", "iso-8859-1").unfitAt, 0u);
  EXPECT_EQ(t::encodePage("x", "no-such-set").unfitAt, std::string::npos);
  EXPECT_EQ(t::encodePage("caf\xC3\xA9", "macintosh").bytes, "caf\x8E");
}

TEST(Charset, Utf8Validity) {
  for (const char* valid : {"", "abc", "\xC3\xA9", "\xF0\x9F\x98\x80", "\xEF\xBB\xBF"})
    EXPECT_TRUE(t::isValidUtf8(valid)) << valid;
  // Truncated, overlong, surrogate, beyond U+10FFFF, stray continuation.
  for (const char* invalid : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80"})
    EXPECT_FALSE(t::isValidUtf8(invalid)) << invalid;
}
