// A site with French and German names, linked raw and percent-encoded,
// present and missing, beside plain links, run through the real link
// check with one and with eight workers: every missing file gets its row,
// no present one does, and the rows are the same whatever the number.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "checkers/WholeRun.h"
#include "support/TestHttpServer.h"

namespace trimora {
namespace {

using Found = testing::PageReports;

struct FrenchSite {
  testing::Site site{"Sites/Boutique"};
  // Nothing answers there: broken once asked, its name written as %XX bytes.
  std::string external = "http://" + testing::TestHttpServer::closedHost() + "/caf";

  void page(const std::string& rel, const std::string& text) {
    site.file("Sites/Boutique/" + rel, text);
  }
  static std::string a(const std::string& link) { return "<a href=\"" + link + "\">x</a>\n"; }

  FrenchSite() {
    page("caf\xC3\xA9.html", "<p>caf\xC3\xA9</p>");
    page("plain.html", "<p>plain</p>");
    page("caf\xE9-ancien.html", "<p>a name written in Latin-1 on disk</p>");
    page("\xC3\xA9t\xC3\xA9 2024/programme.html", "<p id=\"jour\">programme</p>");
    page("images/logo-\xC3\xA9t\xC3\xA9.png", "PNG");
    page("index.html",
         "<html><head><meta charset=\"utf-8\"></head><body>\n" +
             a("caf\xC3\xA9.html") + a("caf%C3%A9.html") + a("caf%c3%a9.html") +
             a("na\xC3\xAFve-missing.html") + a("r%C3%A9sum%C3%A9-missing.html") +
             a("\xC3\x9C" "ber-uns.html#\xC3\xA9quipe") + a("%C3%9Cber-uns.html#%C3%A9quipe") +
             a("\xC3\x9C" "ber-uns.html#personne") + "<h2 id=\"acc\xC3\xA8s\">a</h2>" +
             a("#acc\xC3\xA8s") + a("#sortie-\xC3\xA9") + a("plain.html") +
             a("plain-missing.html") + a("\xC3\xA9t\xC3\xA9%202024/programme.html?jour=1#jour") +
             a("caf%E9-ancien.html") + a("caf\xC3\xA9-ancien.html") +
             a("docs%2Fnotes-\xC3\xA9.html") + a("notes-%C3%A9%00.html") +
             a("docs/../caf\xC3\xA9.html") + a("docs/%2E%2e/caf\xC3\xA9.html") +
             a("../caf\xC3\xA9.html") + a(external + "\xC3\xA9") +
             "<img src=\"images/logo-\xC3\xA9t\xC3\xA9.png\" alt=\"\">"
             "<img src=\"images/fond-%C3%A9t%C3%A9.png\" alt=\"\">\n</body></html>\n");
    // A page with a name beyond ASCII of its own, and its anchors.
    page("\xC3\x9C" "ber-uns.html",
         "<meta charset=\"utf-8\"><p id=\"\xC3\xA9quipe\"><a name=\"na\xC3\xAF" "f\"></a>\n" +
             a("caf\xC3\xA9.html") + a("Caf\xC3\xA9.html") + a("docs/notes-\xC3\xA9.html"));
    page("docs/notes-\xC3\xA9.html", a("../caf%C3%A9.html") + a("../na\xC3\xAF" "f.html") +
                                         a("../%C3%9Cber-uns.html#na%C3%AF" "f"));
    // A page in Latin-1: a browser asks for its names in UTF-8.
    page("latin1.html",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">" +
             a("caf\xE9.html") + a("caf\xE9-manquant.html") + "<p id=\"\xE9t\xE9\">" +
             a("#\xE9t\xE9") + a("#%C3%A9t%C3%A9"));
  }

  Settings settings(int workers, bool external) const {
    Settings s = testing::runSettings();
    s.set("WorkerThreads", static_cast<long long>(workers));
    s.set("ExternalLinkChecking", external);
    return s;
  }
};

Found found(const testing::WholeRunResult& r) { return testing::pageReports(r, "Boutique"); }

std::string broken(const std::string& attribute, const std::string& link) {
  return " Found 1 broken link:   " + attribute + "=\"" + link + "\"";
}

const Found kMissing = {
    {"index.html", broken("href", "na\xC3\xAFve-missing.html")},
    {"index.html", broken("href", "r%C3%A9sum%C3%A9-missing.html")},
    {"index.html", broken("href", "\xC3\x9C" "ber-uns.html#personne")},
    {"index.html", broken("href", "#sortie-\xC3\xA9")},
    {"index.html", broken("href", "plain-missing.html")},
    // The file's name on disk is in Latin-1; the request names it in UTF-8.
    {"index.html", broken("href", "caf\xC3\xA9-ancien.html")},
    // An encoded "/" is part of a name, and no name holds one, nor a 0.
    {"index.html", broken("href", "docs%2Fnotes-\xC3\xA9.html")},
    {"index.html", broken("href", "notes-%C3%A9%00.html")},
    {"index.html", broken("href", "../caf\xC3\xA9.html")},
    {"index.html", broken("src", "images/fond-%C3%A9t%C3%A9.png")},
    {"\xC3\x9C" "ber-uns.html", broken("href", "Caf\xC3\xA9.html")},
    {"docs/notes-\xC3\xA9.html", broken("href", "../na\xC3\xAF" "f.html")},
    {"latin1.html", broken("href", "caf\xC3\xA9-manquant.html")},
};

TEST(LinksBeyondAscii, EveryMissingNameHasItsRowAndNoPresentOneDoes) {
  FrenchSite f;
  const RunInput input = testing::webFolderRun(f.site, RunFunction::CheckLinks);
  const auto one = testing::runWhole(f.site, f.settings(1, false), input);
  const auto many = testing::runWhole(f.site, f.settings(8, false), input);
  EXPECT_EQ(one.ending, RunEndReport::Ending::Finished);
  EXPECT_EQ(found(one), kMissing);
  testing::expectSameRuns(one, many);
}

struct TimedOutConnection : ConnectionTest {
  int asked = 0;
  ProbeResult probe(const std::string&, std::chrono::milliseconds, std::stop_token) override {
    ++asked;
    return ProbeResult::TimedOut;
  }
};

// An external link on this computer needs no test of the outside (which
// would hear nothing here): the check goes on, that link asked too.
TEST(LinksBeyondAscii, AnExternalLinkOnThisComputerNeedsNoConnectionTest) {
  FrenchSite f;
  const RunInput input = testing::webFolderRun(f.site, RunFunction::CheckLinks);
  for (int workers : {1, 8}) {
    SCOPED_TRACE(workers);
    TimedOutConnection silence;
    const auto r = testing::runWhole(f.site, f.settings(workers, true), input, &silence);
    EXPECT_EQ(silence.asked, 0);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(r.ending, RunEndReport::Ending::Finished);
    Found expected = kMissing;
    expected.emplace("index.html", broken("href", f.external + "%C3%A9"));
    EXPECT_EQ(found(r), expected);
  }
}

}  // namespace
}  // namespace trimora

namespace trimora {
namespace {

// Pages declared in the labels Japanese and Korean pages carry, holding
// characters only the wider sets those labels stand for have (the circled
// digits of the Windows form of Shift_JIS, the syllables of windows-949):
// their links are read as a browser reads them, so present files are found
// and a missing one is named as the browser asks for it.
TEST(LinksBeyondAscii, PagesInLegacyLabelsAreReadAsBrowsersReadThem) {
  testing::Site site{"Sites/Nihon"};
  const auto a = [](const std::string& link) { return "<a href=\"" + link + "\">x</a>\n"; };
  site.file("Sites/Nihon/\xE2\x91\xA0.html", "<p>one</p>");               // ①.html
  site.file("Sites/Nihon/\xEA\xB0\x82.html", "<p>gag</p>");               // 갂.html
  site.file("Sites/Nihon/\xEA\xB0\x80.html", "<p>ga</p>");                // 가.html
  site.file("Sites/Nihon/index.html",
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\">\n" +
                a("\x87\x40.html") + a("\x87\x41-missing.html"));
  site.file("Sites/Nihon/korean.html",
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ks_c_5601-1987\">\n" +
                a("\x81\x41.html") + a("\xB0\xA1.html"));
  Settings s = testing::runSettings();
  s.set("ExternalLinkChecking", false);
  const auto r = testing::runWhole(site, s, testing::webFolderRun(site, RunFunction::CheckLinks));
  EXPECT_EQ(r.ending, RunEndReport::Ending::Finished);
  EXPECT_EQ(testing::pageReports(r, "Nihon"),
            (Found{{"index.html", broken("href", "\xE2\x91\xA1-missing.html")}}));  // ②
}

}  // namespace
}  // namespace trimora
