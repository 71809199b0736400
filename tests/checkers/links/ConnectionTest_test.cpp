#include "checkers/links/ConnectionTest.h"
#include "checkers/links/LinkCheckCall.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <algorithm>
#include <optional>
#include <thread>

#include "app/ScriptedDialogs.h"
#include "support/StopLater.h"
#include "support/TestHttpServer.h"
#include "processing/Run.h"
#include "processing/RunTestSupport.h"

namespace trimora {
namespace {

using namespace std::chrono_literals;
using testing::TestHttpServer;

// A label longer than 63 characters: the resolver refuses the name
// without asking any name server.
std::string unresolvableHost(char c) { return std::string(64, c) + ".invalid"; }

TEST(CurlConnectionTest, OutcomesAgainstALocalServer) {
  auto test = makeCurlConnectionTest();
  TestHttpServer notFound;
  EXPECT_EQ(test->probe("http://" + notFound.host(), 2000ms, {}), ProbeResult::Answered);
  TestHttpServer ok("/ok");
  EXPECT_EQ(test->probe("http://" + ok.host() + "/", 2000ms, {}), ProbeResult::Answered);
  EXPECT_EQ(test->probe("http://" + TestHttpServer::closedHost(), 2000ms, {}),
            ProbeResult::Refused);
  EXPECT_EQ(test->probe("http://" + unresolvableHost('a'), 2000ms, {}),
            ProbeResult::Unresolvable);

  TestHttpServer silent("/silent");
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(test->probe("http://" + silent.host(), 300ms, {}), ProbeResult::TimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s);
}

TEST(CurlConnectionTest, StopEndsAWaitAtOnce) {
  auto test = makeCurlConnectionTest();
  TestHttpServer silent("/silent");
  const testing::StopLater stop(200ms);
  EXPECT_EQ(test->probe("http://" + silent.host(), 30000ms, stop.token()), ProbeResult::Stopped);
  EXPECT_LT(stop.since(), 250ms);
}

// Every name has a public address; none is asked of a name server.
std::vector<std::string> publicAddress(const std::string&) { return {"203.0.113.7"}; }

// A link check with external links: the link check's use of the test,
// made before its first link beyond this computer and the private
// networks (a name that is public but never resolves when asked).
struct LinkRun : ::testing::Test {
  testing::Site site;
  testing::Recorder observer;
  ScriptedDialogs dialogs;
  Settings settings = testing::runSettings();
  RunInput input;
  const std::string outside = "http://" + unresolvableHost('p') + "/";
  void SetUp() override {
    site.file("Sites/Shop/index.html", "<a href=\"" + outside + "\">out</a>");
    settings.set("ExternalLinkChecking", true);
    input = testing::webFolderRun(site, RunFunction::CheckLinks);
  }
  std::optional<links::LinkCheckCall> links;
  // The link check, asking test (nullptr: the real one) when it needs to.
  links::LinkCheckCall* linksWith(ConnectionTest* test) {
    links.emplace(test);
    links->setConnectionTimeout(300ms);
    links->setResolver(publicAddress);
    return &*links;
  }
  void runWith(ConnectionTest* test) {
    trimora::Run run(settings, input, observer, dialogs, {nullptr, nullptr, linksWith(test)});
    run.run();
  }
};

TEST_F(LinkRun, A404AnswerPassesAndTheCheckGoesOn) {
  TestHttpServer notFound;
  settings.set("ConnectionTestSite1", notFound.host());
  settings.set("ConnectionTestSite2", TestHttpServer::closedHost());
  runWith(nullptr);
  EXPECT_EQ(dialogs.count(), 0u);
  EXPECT_EQ(links->counters().pagesChecked, 1u);
  EXPECT_EQ(links->siteFileCount(), 1u) << "the site's files are listed before the first page";
  EXPECT_EQ(observer.report.ending, RunEndReport::Ending::Finished);
}

TEST_F(LinkRun, TwoUnresolvableSitesGiveTheMessageAndTheLinkBeyondIsCounted) {
  settings.set("ConnectionTestSite1", unresolvableHost('a'));
  settings.set("ConnectionTestSite2", unresolvableHost('b'));
  runWith(nullptr);
  ASSERT_EQ(dialogs.count(), 1u);
  const DialogRequest shown = dialogs.shown()[0];
  EXPECT_EQ(shown.message, "While verifying your internet connection an error type 103 occurred.");
  EXPECT_EQ(shown.explanation,
            "If you are using a firewall, check if Trimora is allowed to make a http connection "
            "via port 80.\nIt is also possible that your Internet connection is down.");
  EXPECT_EQ(shown.icon, 1);
  // The check goes on; the link beyond is not reported broken for a
  // connection that is down, but counted.
  EXPECT_EQ(observer.report.ending, RunEndReport::Ending::Finished);
  EXPECT_EQ(observer.column(0),
            (std::vector<std::string>{"- ", "- Not looked up: 1 external link beyond the home network; "
                                            "the internet could not be reached -"}));
  for (const std::string& report : observer.column(1))
    EXPECT_EQ(report.find(outside), std::string::npos) << report;
}

// Only two names that cannot be resolved mean the computer is off line:
// silence, a refusal or an answer from either site lets the check go on,
// and the second site is asked only after the first one's name failed.
TEST_F(LinkRun, SilenceAndRefusalPassAndTheCheckGoesOn) {
  TestHttpServer silent("/silent");
  const std::string refused = TestHttpServer::closedHost();
  const std::string unknown = unresolvableHost('a');
  struct Case {
    std::string first, second;
    int silentHits;
  };
  for (const Case& c : {Case{silent.host(), unknown, 1}, Case{refused, unknown, 0},
                        Case{unknown, silent.host(), 1}, Case{unknown, refused, 0}}) {
    SCOPED_TRACE(c.first + " then " + c.second);
    const int hitsBefore = silent.totalHits();
    observer.reset();
    settings.set("ConnectionTestSite1", c.first);
    settings.set("ConnectionTestSite2", c.second);
    runWith(nullptr);
    EXPECT_EQ(dialogs.count(), 0u);
    EXPECT_EQ(links->counters().pagesChecked, 1u);
    EXPECT_EQ(silent.totalHits() - hitsBefore, c.silentHits);
    EXPECT_EQ(observer.report.ending, RunEndReport::Ending::Finished);
  }
}

// A test that waits until it is stopped.
struct BlockingTest : ConnectionTest {
  std::mutex m;
  std::condition_variable cv;
  bool entered = false;
  ProbeResult probe(const std::string&, std::chrono::milliseconds, std::stop_token stop) override {
    {
      std::lock_guard l(m);
      entered = true;
    }
    cv.notify_all();
    std::mutex wait;
    std::unique_lock lock(wait);
    std::condition_variable_any().wait(lock, stop, [] { return false; });
    return ProbeResult::Stopped;
  }
  void waitEntered() {
    std::unique_lock l(m);
    cv.wait(l, [this] { return entered; });
  }
};

TEST_F(LinkRun, TheGuardIsHeldDuringTheTestAndStopEndsIt) {
  BlockingTest blocking;
  JobGuard guard;
  trimora::Run first(settings, input, observer, dialogs, {nullptr, nullptr, linksWith(&blocking)});
  ASSERT_TRUE(first.start(guard));
  blocking.waitEntered();
  EXPECT_TRUE(guard.busy());
  testing::Recorder other;
  trimora::Run second(settings, input, other, dialogs, {nullptr, nullptr, &*links});
  EXPECT_FALSE(second.start(guard)) << "a second run may not start during the test";

  first.requestStop();
  first.join();
  EXPECT_FALSE(guard.busy());
  EXPECT_EQ(observer.column(0), std::vector<std::string>{"- Aborted by user"});
  EXPECT_EQ(observer.finishedCount, 1);
  EXPECT_EQ(dialogs.count(), 0u) << "a stop is not a failure to report";
}

struct CountedTest : ConnectionTest {
  int asked = 0;
  ProbeResult outcome = ProbeResult::Unresolvable;
  ProbeResult probe(const std::string&, std::chrono::milliseconds, std::stop_token) override {
    ++asked;
    return outcome;
  }
};

// On an intranet, or on a computer without outside name service, the links
// that stay at home are checked without the test; the first one beyond
// brings it, once, whatever the number of pages and workers.
TEST_F(LinkRun, OnlyALinkBeyondTheHomeNetworksBringsTheTest) {
  TestHttpServer server("/here");
  const std::string intranet = unresolvableHost('q');  // a name of the home network
  const std::string home = "<a href=\"http://" + server.host() + "/here\">a</a>"
                           "<a href=\"http://LOCALHOST:1/x\">b</a>"
                           "<a href=\"https://[::1]:1/\">c</a>"
                           "<a href=\"http://" + intranet + "/\">e</a>";
  const auto resolve = [&](const std::string& host) {
    return host == intranet ? std::vector<std::string>{"10.0.0.5"} : publicAddress(host);
  };
  for (int workers : {1, 8}) {
    SCOPED_TRACE(workers);
    settings.set("WorkerThreads", static_cast<long long>(workers));
    for (int i = 0; i < 4; ++i) site.file("Sites/Shop/p" + std::to_string(i) + ".html", home);
    site.file("Sites/Shop/index.html", home);
    CountedTest test;
    observer.reset();
    links.emplace(&test);
    links->setResolver(resolve);
    links->setRequestTimeout(2000ms);
    trimora::Run atHome(settings, input, observer, dialogs, {nullptr, nullptr, &*links});
    atHome.run();
    EXPECT_EQ(test.asked, 0);
    EXPECT_EQ(dialogs.count(), 0u);
    EXPECT_EQ(observer.report.ending, RunEndReport::Ending::Finished);
    EXPECT_EQ(links->counters().pagesChecked, 5u);

    // One link beyond on one page: the test is made, once; an answer of any
    // kind lets the check go on.
    site.file("Sites/Shop/p2.html", home + "<a href=\"" + outside + "\">out</a>");
    test.outcome = ProbeResult::TimedOut;
    observer.reset();
    trimora::Run beyond(settings, input, observer, dialogs, {nullptr, nullptr, &*links});
    beyond.run();
    EXPECT_EQ(test.asked, 1);
    EXPECT_EQ(dialogs.count(), 0u);
    EXPECT_EQ(observer.report.ending, RunEndReport::Ending::Finished);
    const auto reports = observer.column(1);
    EXPECT_NE(std::find_if(reports.begin(), reports.end(),
                           [&](const std::string& r) { return r.find(outside) != std::string::npos; }),
              reports.end())
        << "the link beyond is asked, and broken";
  }
}

TEST_F(LinkRun, OptimizeAndTagRunsNeverTestTheConnection) {
  BlockingTest blocking;  // would hang the run if it were asked
  testing::FakeCall calls;
  links::LinkCheckCall* check = linksWith(&blocking);
  for (RunFunction f : {RunFunction::Optimize, RunFunction::CheckTags}) {
    input.function = f;
    trimora::Run run(settings, input, observer, dialogs, {&calls, &calls, check});
    run.run();
    EXPECT_FALSE(blocking.entered);
  }
}

}  // namespace
}  // namespace trimora
