#include "update/CheckReport.h"

#include <gtest/gtest.h>

namespace trimora::update {
namespace {

CheckResult failure(Outcome outcome, int code, const char* text) {
  CheckResult r;
  r.outcome = outcome;
  r.errorCode = code;
  r.errorText = text;
  return r;
}

TEST(CheckReport, OnlyAManualCheckTellsItsOutcomeButAnUnreadablePageIsAlwaysTold) {
  struct Case {
    Outcome outcome;
    const char* message;  // for a manual check; "" none
    int icon;
    bool alsoAutomatic = false;
  };
  const Case cases[] = {
      {Outcome::Latest, "You have the latest version of Trimora.", 0},
      {Outcome::NoInformation, "Version information could not be found.", 0},
      {Outcome::UnexpectedReply, "An unexpected error occurred while trying to check for update.",
       1, true},
      {Outcome::Unreachable, "The update server could not be reached.", 1},
      {Outcome::TimedOut, "The update server did not answer within 30 seconds.", 1},
      {Outcome::ConnectionError, "A connection error type 60 occurred.", 1},
      {Outcome::ConnectionClosed, "", 0},
      {Outcome::Stopped, "", 0},
      {Outcome::Newer, "", 0},  // the window announces it
  };
  const CheckRequest options;
  for (const Case& c : cases) {
    const CheckResult r = failure(c.outcome, 60, "SSL peer certificate was not OK");
    const Notice manual = noticeFor(r, true, options);
    EXPECT_EQ(manual.show, *c.message != '\0') << c.message;
    EXPECT_EQ(manual.message, c.message);
    EXPECT_EQ(manual.icon, c.icon) << c.message;
    EXPECT_EQ(noticeFor(r, false, options).show, c.alsoAutomatic) << c.message;
  }
  // Unreachable is never reported as up to date.
  const Notice unreachable = noticeFor(failure(Outcome::Unreachable, 7, ""), true, options);
  EXPECT_EQ(unreachable.message.find("up to date"), std::string::npos);
  EXPECT_NE(unreachable.explanation, "");
  EXPECT_EQ(noticeFor(failure(Outcome::ConnectionError, -3, "why"), true, options).explanation,
            "why");
}

TEST(CheckReport, AStoredServerThatIsNoAddressIsToldWithTheServerAsked) {
  CheckRequest request;
  request.server = "https://www.velmarksoftware.com";
  request.unusableServer = "ftp://updates.example.org";
  const std::string told =
      "The update server in the preferences file, \"ftp://updates.example.org\", is not a server "
      "address; https://www.velmarksoftware.com was asked instead.";
  EXPECT_EQ(noticeFor(failure(Outcome::Latest, 0, ""), true, request).explanation, told);
  EXPECT_EQ(noticeFor(failure(Outcome::ConnectionError, 6, "why"), true, request).explanation,
            "why\n\n" + told);
  EXPECT_FALSE(noticeFor(failure(Outcome::Latest, 0, ""), false, request).show);
}

TEST(CheckReport, ShownVersion) {
  struct Case {
    const char* display;
    const char* shown;
  };
  const Case cases[] = {
      {"6.0.0", "6.0"},       {"5.1.0", "5.1"},       {"10.0.0", "10.0"},
      {"5.13.0", "5.13.0"},   {"5.14.0", "5.14.0"},   {"6.0.1", "6.0.1"},
      {"5.1.0b2", "5.1.0b2"},  // a pre-release never shows as the release
      {"6.0.0a1", "6.0.0a1"}, {"6.0.0d12", "6.0.0d12"},
  };
  for (const Case& c : cases) EXPECT_EQ(shownVersion(c.display), c.shown) << c.display;
}

// Which links are offered, and why the others are refused.
TEST(CheckReport, DownloadLinks) {
  using enum LinkRefusal;
  struct Case {
    const char* link;
    const char* server;
    LinkRefusal refusal;
  };
  const char* tls = "https://updates.example.org";
  const char* local = "http://127.0.0.1:8080";
  const Case cases[] = {
      {"https://downloads.example.net/trimora.tar.gz", tls, None},
      {"HTTPS://Downloads.Example.Net/", tls, None},
      {"http://updates.example.org/get", tls, None},  // the update server's own host
      {"http://127.0.0.1:9000/get", local, None},
      {"http://downloads.example.net/get", tls, OtherHost},
      {"http://updates.example.org.evil.net/", tls, OtherHost},
      {"http://updates.example.org@evil.net/", tls, HiddenHost},
      {"https://good.example\\@evil.net/", tls, HiddenHost},
      {"https://", tls, HiddenHost},
      {"https://a b/", tls, Characters},
      {"https://a/\nb", tls, Characters},
      {"javascript:alert(1)", tls, Scheme},
      {"file:///etc/passwd", tls, Scheme},
      {"data:text/html,hi", tls, Scheme},
      {"mailto:x@example.org", tls, Scheme},
      {"download-page-address", tls, Scheme},
      {"", tls, Missing},
  };
  for (const Case& c : cases)
    EXPECT_EQ(downloadLinkRefusal(c.link, c.server), c.refusal) << c.link << " / " << c.server;
}

TEST(CheckReport, VersionWindowText) {
  const char* server = "https://updates.example.org";
  VersionWindowText full = versionWindowText(
      {.version = "6.0.0", .link = "https://d.example.org/", .changes = "One\r\nTwo"}, server);
  EXPECT_EQ(full.version, "6.0");
  EXPECT_EQ(full.link, "https://d.example.org/");
  EXPECT_EQ(full.linkLine, "https://d.example.org/");
  EXPECT_EQ(full.changes, "One\nTwo");

  // A link that was sent and refused is told as refused, with why.
  struct Case {
    const char* link;
    const char* said;
  };
  const Case cases[] = {
      {"", "Download link was not supplied."},
      {"javascript:alert(1)", "Download link refused: not an https:// address."},
      {"file:///home/me/x.html", "Download link refused: not an https:// address."},
      {"http://elsewhere.example.net/get", "Download link refused: plain http:// to another host."},
      {"https://me@evil.example.net/", "Download link refused: its host is missing or disguised."},
      {"https://a b/", "Download link refused: blanks or control characters."},
  };
  for (const Case& c : cases) {
    VersionWindowText t = versionWindowText({.version = "5.14.0", .link = c.link, .changes = ""}, server);
    EXPECT_EQ(t.version, "5.14.0");
    EXPECT_EQ(t.link, "") << c.link;
    EXPECT_EQ(t.linkLine, c.said) << c.link;
    EXPECT_EQ(t.changes, "Version changes were not supplied.");
  }
}

}  // namespace
}  // namespace trimora::update
