#include "checkers/links/ExternalLinks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "checkers/links/CheckLinksModule.h"
#include "checkers/links/LinkTestSupport.h"
#include "support/TestHttpServer.h"

namespace trimora::links {
namespace {

using testing::linkSettings;
using testing::RecordingObserver;
using trimora::testing::TestHttpServer;
using Rows = std::vector<std::string>;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

class ExternalLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    // Requests to the test server never go through a proxy.
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    settings.set("ExternalLinkChecking", true);
  }
  std::string page(const std::vector<std::string>& urls) {
    std::string t = "<html><body>";
    for (const auto& u : urls) t += "<a href=\"" + u + "\">x</a>\n";
    return t;
  }
  Rows check(const std::string& text, RecordingObserver& obs, std::stop_token stop = {}) {
    const PageResult r = module.CheckLinks("/site/p.html", text, "p.html", settings, obs, stop);
    EXPECT_FALSE(r.unexpectedError);
    return obs.reportCells();
  }
  static std::string row(const std::string& link, int count = 1) {
    return count == 1 ? " Found 1 broken link:   href=\"" + link + "\""
                      : " Found " + std::to_string(count) + " broken links:  href=\"" + link + "\"";
  }
  TestHttpServer server;
  Settings settings = linkSettings();
  CheckLinksModule module{LinkCheckRunContext{"/site", "site", Scope::WebFolder, false}};
};

TEST_F(ExternalLinks, OnlyNotFoundAndGoneAreBrokenAmongReplies) {
  RecordingObserver obs;
  const Rows rows = check(page({server.url("/ok"), server.url("/moved"), server.url("/err"),
                                server.url("/missing"), server.url("/gone")}),
                          obs);
  EXPECT_EQ(rows, (Rows{row(server.url("/gone")), row(server.url("/missing"))}));
  // The redirect was not followed: /missing was asked once, for its own link.
  EXPECT_EQ(server.hits("/missing"), 1);
  EXPECT_TRUE(module.badExtLink);
}

TEST_F(ExternalLinks, TheBodyIsNotRead) {
  module.setRequestTimeout(milliseconds(20000));
  RecordingObserver obs;
  const auto start = Clock::now();
  EXPECT_TRUE(check(page({server.url("/endless")}), obs).empty());
  EXPECT_LT(Clock::now() - start, milliseconds(3000));
}

TEST_F(ExternalLinks, UnreachableHostsAreBrokenAtOnce) {
  module.setRequestTimeout(milliseconds(20000));
  const std::string refused = "http://127.0.0.1:" + std::to_string(TestHttpServer::refusedPort()) + "/x";
  // A host label longer than 63 bytes cannot be put into a name query, so
  // the resolver fails on this machine without asking any name server.
  const std::string unresolvable = "http://" + std::string(64, 'a') + ".invalid/a";
  RecordingObserver obs;
  const auto start = Clock::now();
  const Rows rows = check(page({unresolvable, refused}), obs);
  EXPECT_LT(Clock::now() - start, milliseconds(5000));
  EXPECT_EQ(rows, (Rows{row(refused), row(unresolvable)}));
}

TEST_F(ExternalLinks, SilentServerIsBrokenAtTheDeadline) {
  module.setRequestTimeout(milliseconds(300));
  RecordingObserver obs;
  const auto start = Clock::now();
  EXPECT_EQ(check(page({server.url("/silent")}), obs), (Rows{row(server.url("/silent"))}));
  const auto took = Clock::now() - start;
  EXPECT_GE(took, milliseconds(280));
  EXPECT_LT(took, milliseconds(5000));
}

TEST_F(ExternalLinks, EachUrlIsRequestedOncePerRun) {
  RecordingObserver first, second;
  EXPECT_EQ(check(page({server.url("/missing"), server.url("/ok"), server.url("/missing"),
                        server.url("/ok")}),
                  first),
            (Rows{row(server.url("/missing"), 2)}));
  EXPECT_EQ(check(page({server.url("/missing")}), second), (Rows{row(server.url("/missing"))}));
  EXPECT_EQ(server.hits("/missing"), 1);
  EXPECT_EQ(server.hits("/ok"), 1);
}

TEST_F(ExternalLinks, BlanksAreSentAsEscapesAndShownAsWritten) {
  RecordingObserver obs;
  const std::string link = server.url("/missing page");
  EXPECT_EQ(check(page({link}), obs), (Rows{row(server.url("/missing%20page"))}));
  EXPECT_EQ(server.hits("/missing%20page"), 1);
  EXPECT_NE(std::find(obs.statuses.begin(), obs.statuses.end(), "Checking \"" + link + "\""),
            obs.statuses.end());
}

TEST_F(ExternalLinks, ALinkThatNamesOnlyItsHostIsAskedForOverHttp) {
  RecordingObserver obs;
  const std::string hostRelative = server.url("/missing").substr(5);  // "//127.0.0.1:port/..."
  const std::string page =
      "<script src=\"" + hostRelative + "\"></script><img src=\"" +
      server.url("/ok").substr(5) + "\">";
  EXPECT_EQ(check(page, obs), (Rows{" Found 1 broken link:   src=\"" + server.url("/missing") + "\""}));
  EXPECT_EQ(server.hits("/missing"), 1);
  EXPECT_EQ(server.hits("/ok"), 1);
}

TEST_F(ExternalLinks, NothingIsRequestedWhileTheSettingIsOff) {
  settings.set("ExternalLinkChecking", false);
  RecordingObserver obs;
  EXPECT_TRUE(check(page({server.url("/missing"), "mailto:a@b.c"}), obs).empty());
  EXPECT_EQ(server.totalHits(), 0);
  for (const auto& s : obs.statuses) EXPECT_EQ(s.find("Checking \""), std::string::npos);
}

TEST_F(ExternalLinks, StopAbortsPendingRequestsAtOnce) {
  module.setRequestTimeout(milliseconds(20000));
  std::stop_source stop;
  std::thread stopper([&] {
    std::this_thread::sleep_for(milliseconds(200));
    stop.request_stop();
  });
  RecordingObserver obs;
  const auto start = Clock::now();
  const Rows rows = check(page({server.url("/silent1"), server.url("/silent2")}), obs, stop.get_token());
  stopper.join();
  EXPECT_LT(Clock::now() - start, milliseconds(3000));
  EXPECT_TRUE(rows.empty());  // given up, not judged
}

TEST_F(ExternalLinks, LinksOfAPageAreAskedConcurrently) {
  std::vector<std::string> urls;
  for (int i = 0; i < 8; ++i) urls.push_back(server.url("/slow" + std::to_string(i)));
  RecordingObserver obs;
  const auto start = Clock::now();
  EXPECT_TRUE(check(page(urls), obs).empty());
  EXPECT_LT(Clock::now() - start, milliseconds(8 * 300 / 2));
  EXPECT_EQ(server.totalHits(), 8);
}

// What stays at home: this computer and the private networks, by address
// or by a name all of whose addresses are there.
TEST(HomeNetworks, WhichHostsStayAtHome) {
  const auto resolve = [](const std::string& host) -> std::vector<std::string> {
    if (host == "files.lan") return {"10.1.2.3", "fd00::5"};
    if (host == "split.lan") return {"192.168.1.4", "203.0.113.4"};
    if (host == "me.box") return {"127.0.1.1"};
    if (host == "shop.example") return {"203.0.113.9"};
    return {};
  };
  struct Case {
    const char* url;
    const char* host;
    bool atHome;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080/a", "127.0.0.1", true},
      {"http://localhost/", "localhost", true},
      {"https://Site.LocalHost./x?y", "site.localhost", true},
      {"http://user:pw@10.0.0.1:81/#f", "10.0.0.1", true},
      {"http://172.16.0.1", "172.16.0.1", true},
      {"http://172.31.255.255/", "172.31.255.255", true},
      {"http://172.32.0.1/", "172.32.0.1", false},
      {"http://192.168.7.7/", "192.168.7.7", true},
      {"http://169.254.1.1/", "169.254.1.1", true},
      {"http://8.8.8.8/", "8.8.8.8", false},
      {"http://[::1]:8080/", "::1", true},
      {"http://[fe80::1]/", "fe80::1", true},
      {"http://[fd12::1]/", "fd12::1", true},
      {"http://[::ffff:192.168.0.9]/", "::ffff:192.168.0.9", true},
      {"http://[2001:db8::1]/", "2001:db8::1", false},
      {"http://files.lan/", "files.lan", true},
      {"http://me.box/", "me.box", true},
      {"http://split.lan/", "split.lan", false},  // one address beyond
      {"http://shop.example/", "shop.example", false},
      {"http://nowhere.invalid/", "nowhere.invalid", false},  // no address: not known to stay
      {"mailto:x", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(hostOf(c.url), c.host);
    EXPECT_EQ(isLocalOrPrivateHost(hostOf(c.url), resolve), c.atHome);
  }
}

TEST(HomeNetworks, TheGateTestsTheOutsideOnceAtTheFirstLinkBeyond) {
  int tests = 0;
  bool reachable = true;
  const auto resolve = [](const std::string& host) -> std::vector<std::string> {
    return host == "files.lan" ? std::vector<std::string>{"10.1.2.3"} : std::vector<std::string>{"203.0.113.9"};
  };
  using Allowed = std::vector<bool>;
  OutsideGate gate([&] { return ++tests, reachable; }, resolve);
  EXPECT_EQ(gate.allows({"http://127.0.0.1/", "http://files.lan/a"}), (Allowed{true, true}));
  EXPECT_FALSE(gate.tested());
  EXPECT_EQ(gate.allows({"http://files.lan/b", "http://shop.example/"}), (Allowed{true, true}));
  EXPECT_EQ(gate.allows({"http://other.example/"}), Allowed{true});
  EXPECT_EQ(tests, 1);

  // Once the outside cannot be reached, the links that stay at home are
  // still asked, those beyond never.
  OutsideGate offline([&] { return ++tests, false; }, resolve);
  EXPECT_EQ(offline.allows({"http://shop.example/", "http://127.0.0.1/", "http://files.lan/x"}),
            (Allowed{false, true, true}));
  EXPECT_TRUE(offline.failed());
  EXPECT_EQ(offline.allows({"http://other.example/", "http://[::1]:8/"}), (Allowed{false, true}));
  EXPECT_EQ(tests, 2);
}

// Once the outside has failed, each link's host is still looked up to see
// whether it stays at home; the names are resolved side by side, each
// once, so that a name server slow to answer costs about one answer's
// time, not one per host.
TEST(HomeNetworks, HostsAreResolvedSideBySide) {
  std::mutex m;
  std::map<std::string, int> asked;
  OutsideGate gate([] { return false; }, [&](const std::string& host) {
    std::this_thread::sleep_for(milliseconds(100));  // a name server that is slow to say no
    std::lock_guard lock(m);
    ++asked[host];
    return host == "wiki.lan" ? std::vector<std::string>{"10.0.0.4"} : std::vector<std::string>{};
  });
  std::vector<std::string> urls;
  for (int i = 0; i < 30; ++i) urls.push_back("http://host" + std::to_string(i) + ".example/");
  urls.push_back("http://wiki.lan/a");
  urls.push_back("http://host3.example/again");
  urls.push_back("http://wiki.lan/b");
  const auto t0 = Clock::now();
  const std::vector<bool> allowed = gate.allows(urls);
  EXPECT_LT(Clock::now() - t0, milliseconds(800));
  std::vector<bool> expected(urls.size(), false);
  expected[30] = expected[32] = true;
  EXPECT_EQ(allowed, expected);
  EXPECT_EQ(asked.size(), 31u);
  for (const auto& [host, n] : asked) EXPECT_EQ(n, 1) << host;
  // Known now: asked of no name server again.
  EXPECT_EQ(gate.allows({"http://wiki.lan/c", "http://host7.example/"}), (std::vector<bool>{true, false}));
  EXPECT_EQ(asked["wiki.lan"], 1);
}

// A resolver, or a test of the outside, that does not come back until it
// is let go: a page that waits for either ends at once on a stop, and the
// other pages are not held up meanwhile.
TEST(HomeNetworks, AStopEndsTheWaitForAResolverOrATestThatHangs) {
  for (const bool inTest : {false, true}) {
    SCOPED_TRACE(inTest ? "the test hangs" : "the resolver hangs");
    testing::Hang hang;
    testing::Hang::Latch& latch = *hang.latch;
    // Whatever fails, the hanging threads are let go at the end.
    struct ReleaseAtEnd {
      testing::Hang hang;
      ~ReleaseAtEnd() { hang.release(); }
    } atEnd{hang};
    // The hanging test leaves when it is let go; a stop does not reach it.
    OutsideGate gate([hang, inTest] { return inTest ? (hang.wait(), true) : true; }, hang.resolver());
    std::stop_source stop;
    std::vector<bool> first;
    std::thread page([&] {
      first = gate.allows({inTest ? "http://shop.example/" : "http://intranet.lan/"}, stop.get_token());
    });
    hang.waitEntered();
    // Another page goes on meanwhile with what needs neither.
    const auto t0 = Clock::now();
    EXPECT_EQ(gate.allows({"http://127.0.0.1/"}), std::vector<bool>{true});
    EXPECT_FALSE(gate.failed());
    EXPECT_LT(Clock::now() - t0, milliseconds(500));
    // A second page that needs the same answer waits, until the stop.
    std::vector<bool> second;
    std::thread waiting([&] {
      second = gate.allows({inTest ? "http://other.example/" : "http://intranet.lan/b"}, stop.get_token());
    });
    std::this_thread::sleep_for(milliseconds(100));
    const auto stopped = Clock::now();
    stop.request_stop();
    if (!inTest) page.join();
    waiting.join();
    EXPECT_LT(Clock::now() - stopped, milliseconds(1000));
    EXPECT_EQ(second, std::vector<bool>{false});
    hang.release();
    if (inTest) page.join();
    EXPECT_EQ(first, std::vector<bool>{false});
    EXPECT_FALSE(gate.failed()) << "a test cut short by a stop decides nothing";
    EXPECT_TRUE(latch.entered);
  }
}

}  // namespace
}  // namespace trimora::links
