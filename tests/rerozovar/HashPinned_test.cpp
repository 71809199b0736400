/*
 * Runs two page scanners over small HTML strings: one collects the files a page loads under an
 * integrity hash, the other tells whether a policy in the page hashes its inline code. Both tests
 * walk a table of cases and print the page of a failing row. The rows that expect nothing matter
 * as much as the others, since they fix where the scanners must stop.
 */
#include "rerozovar/HashPinned.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trimora {
namespace {

// The scanner appends to the caller's vector, so each call starts with a fresh one and no case
// sees the files of another.
std::vector<std::string> pinned(const std::string& page, const std::string& at) {
  std::vector<std::string> out;
  addHashPinnedFiles(page, at, out);
  return out;
}

TEST(HashPinned, ScriptsAndSheetsLoadedWithAHashAreFoundBelowTheWebFolder) {
  // The leading blank lets this follow a quoted value directly, and the bare crossorigin puts an
  // attribute without a value after the hash.
  const std::string hash = " integrity=\"sha384-oqVuAfXRKap7fdgcCY5uykM6\" crossorigin";
  const struct {
    const char* page;
    // Relative addresses resolve against this page's folder: "../css/site.css?v=2#x" in
    // app/index.html leaves app, loses its query and fragment, and gives css/site.css. From
    // a/index.html, "../../x.js" climbs too far and gives nothing.
    const char* at;
    std::vector<std::string> files;
  } cases[] = {
      {"<script src=\"bundle.js\"" " integrity=\"sha384-x\"></script>", "app/index.html", {"app/bundle.js"}},
      {"<LINK REL=stylesheet HREF='../css/site.css?v=2#x' INTEGRITY=sha256-x>", "app/index.html", {"css/site.css"}},
      {"<link rel=\"preload\" as=\"script\" href=\"/js/a%20b.js\" integrity=\"sha512-x\">", "a/b/c.html", {"js/a b.js"}},
      {"<script src=\"./lib/./x.js\" integrity=\"sha384-x\"></script>", "index.html", {"lib/x.js"}},
      // A link to a host names the file at its path, as the site's own address does.
      {"<link href=\"https://example.org/css/main.min.css\" rel=stylesheet integrity=\"sha256-x\">", "a/b.html", {"css/main.min.css"}},
      {"<script src=\"//cdn.example/x.js\" integrity=\"sha384-x\"></script>", "a/index.html", {"x.js"}},
      // Other schemes, no file, above the web folder, or with no hash.
      {"<script src=\"https://example.org\" integrity=\"sha384-x\"></script>", "index.html", {}},
      {"<script src=\"data:text/javascript,go()\" integrity=\"sha384-x\"></script>", "index.html", {}},
      {"<script src=\"../../x.js\" integrity=\"sha384-x\"></script>", "a/index.html", {}},
      {"<script src=\"x.js\" integrity=\"\"></script><script src=\"y.js\"></script>", "index.html", {}},
      {"<img src=\"x.png\" integrity=\"sha384-x\">", "index.html", {}},
      // Modules an import map gives a hash for, relative to the page.
      {"<script type=\"importmap\">{\"imports\": {\"a\": \"./a.js\"},\n \"integrity\" : {\"./a.js\": "
       "\"sha384-x\", \"\\/lib\\/b.js\": \"sha384-y\"}}</script>",
       "app/index.html", {"app/a.js", "lib/b.js"}},
      {"<script type=\"importmap\">{\"imports\": {\"integrity\": \"./x.js\"}, \"integrity\": "
       "{\"/c.js\": \"sha384-z\"}}</script>", "index.html", {"c.js"}},
      // A tag that is only text or commented out loads nothing.
      {"<!-- <script src=\"x.js\" integrity=\"sha384-x\"></script> -->", "index.html", {}},
      {"<script>var t = '<script src=\"x.js\" integrity=\"sha384-x\">';</script>", "index.html", {}},
  };
  // Whole vectors are compared, so an extra file, a missing one or another order fails the row.
  for (const auto& c : cases) EXPECT_EQ(pinned(c.page, c.at), c.files) << c.page;
  // Two hashed tags in one page must both be reported, the script before the sheet.
  EXPECT_EQ(pinned("<script src=\"a.js\"" + hash + "></script>\n<link rel=stylesheet href=\"a.css\"" +
                       hash + ">",
                   "index.html"),
            (std::vector<std::string>{"a.js", "a.css"}));
}

TEST(HashPinned, APolicyWithHashesPinsThePagesInlineCode) {
  const struct {
    const char* page;
    // True needs a sha256, sha384 or sha512 source in an enforced policy; a browser then refuses
    // inline code whose bytes no longer match.
    bool pins;
  } cases[] = {
      {"<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'sha256-AbC='\">", true},
      {"<META HTTP-EQUIV=content-security-policy CONTENT=\"style-src 'self' 'SHA384-x'\">", true},
      {"<meta content=\"default-src 'sha512-x'\" http-equiv=\"Content-Security-Policy\">", true},
      // Nonces, sources and report-only policies pin no bytes.
      {"<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'nonce-abc' 'self'\">", false},
      {"<meta http-equiv=\"Content-Security-Policy-Report-Only\" content=\"script-src 'sha256-x'\">", false},
      {"<p>Content-Security-Policy: script-src 'sha256-x'</p>", false},
      {"<!-- <meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'sha256-x'\"> -->", false},
  };
  for (const auto& c : cases) EXPECT_EQ(pinsInlineCodeByHash(c.page), c.pins) << c.page;
}

}  // namespace
}  // namespace trimora
