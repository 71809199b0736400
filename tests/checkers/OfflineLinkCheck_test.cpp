// A link check with external links on a computer that cannot reach the
// internet, run through the real processing run: the links that stay on
// this computer and the home network are still checked, the local ones
// too, and the last row says how many links beyond were not asked; and a
// Stop ends the check at once while a host name is being resolved,
// whatever the resolver does.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "checkers/WholeRun.h"
#include "checkers/links/LinkTestSupport.h"
#include "processing/JobGuard.h"
#include "support/TestHttpServer.h"

namespace trimora {
namespace {

using namespace std::chrono_literals;
using testing::TestHttpServer;

struct Unresolvable : ConnectionTest {
  int asked = 0;
  ProbeResult probe(const std::string&, std::chrono::milliseconds, std::stop_token) override {
    ++asked;
    return ProbeResult::Unresolvable;
  }
};

std::string a(const std::string& link) { return testing::linkTo(link); }

struct OfflineRun : ::testing::Test {
  testing::Site site;
  Settings settings = testing::runSettings();
  void SetUp() override {
    // Requests to the test server never go through a proxy.
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    settings.set("ExternalLinkChecking", true);
  }
};

TEST_F(OfflineRun, LinksAtHomeAreCheckedAndTheRestCounted) {
  TestHttpServer server;
  // A name that would need the internet: the test of the outside fails.
  const std::string outside = "http://" + std::string(64, 'p') + ".invalid/";
  site.file("Sites/Shop/index.html",
            a(outside) + a(server.url("/missing")) + a(server.url("/ok")) + a(outside));
  site.file("Sites/Shop/more.html", a(outside + "more") + a("gone.html") + a("index.html"));
  const RunInput input = testing::webFolderRun(site, RunFunction::CheckLinks);
  Unresolvable one, eight;
  const auto r1 = testing::runWhole(site, settings, input, &one);
  settings.set("WorkerThreads", 8LL);
  const auto r8 = testing::runWhole(site, settings, input, &eight);
  testing::expectSameRuns(r1, r8);
  EXPECT_EQ(one.asked, 2);  // both sites, once for the run
  EXPECT_EQ(eight.asked, 2);
  EXPECT_EQ(r1.messages,
            std::vector<std::string>{"While verifying your internet connection an error type 103 occurred."});
  EXPECT_EQ(r1.ending, RunEndReport::Ending::Finished);
  EXPECT_EQ(testing::pageReports(r1, "Shop"),
            (testing::PageReports{
                {"index.html", " Found 1 broken link:   href=\"" + server.url("/missing") + "\""},
                {"more.html", " Found 1 broken link:   href=\"gone.html\""},
                {"- Not looked up: 3 external links beyond the home network; the internet could not "
                 "be reached -",
                 ""}}));
}

// Each host of the links beyond is looked up to see whether it stays at
// home; a name server slow to answer (offline, it may take seconds for
// each) costs about one answer's time for a page, not one per host.
TEST_F(OfflineRun, ManyHostsCostAboutOneLookup) {
  TestHttpServer server;
  std::string page = a(server.url("/missing"));
  for (int i = 0; i < 30; ++i) page += a("http://host" + std::to_string(i) + ".example/");
  site.file("Sites/Shop/index.html", page);
  Unresolvable connection;
  links::LinkCheckCall linkCheck(&connection);
  linkCheck.setResolver([](const std::string&) {
    std::this_thread::sleep_for(100ms);  // and no address
    return std::vector<std::string>{};
  });
  testing::Recorder observer;
  ScriptedDialogs dialogs;
  trimora::Run run(settings, testing::webFolderRun(site, RunFunction::CheckLinks), observer, dialogs,
                   {nullptr, nullptr, &linkCheck});
  const auto t0 = std::chrono::steady_clock::now();
  run.run();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
  EXPECT_EQ(observer.column(1).front(), " Found 1 broken link:   href=\"" + server.url("/missing") + "\"");
  EXPECT_EQ(observer.column(0).back(),
            "- Not looked up: 30 external links beyond the home network; the internet could not be reached -");
}

TEST_F(OfflineRun, StopEndsTheCheckWhileANameIsResolved) {
  site.file("Sites/Shop/index.html", a("http://intranet.lan/wiki") + a("gone.html"));
  // A name of the home network whose lookup does not come back.
  const links::testing::Hang resolver;
  testing::AnsweredConnection connection;
  links::LinkCheckCall linkCheck(&connection);
  linkCheck.setResolver(resolver.resolver());
  testing::Recorder observer;
  ScriptedDialogs dialogs;
  JobGuard guard;
  trimora::Run run(settings, testing::webFolderRun(site, RunFunction::CheckLinks), observer, dialogs,
                   {nullptr, nullptr, &linkCheck});
  ASSERT_TRUE(run.start(guard));
  resolver.waitEntered();
  // Let go at the latest after 5 s, so that a check that waits for the
  // resolver ends too, and shows how long it waited.
  std::atomic<bool> joined = false;
  std::thread letGo([&] {
    for (int i = 0; i < 500 && !joined; ++i) std::this_thread::sleep_for(10ms);
    resolver.release();
  });
  const auto stopped = std::chrono::steady_clock::now();
  run.requestStop();
  run.join();
  const auto waited = std::chrono::steady_clock::now() - stopped;
  joined = true;
  letGo.join();
  EXPECT_LT(waited, 1s);
  EXPECT_FALSE(guard.busy());
  ASSERT_FALSE(observer.column(0).empty());
  EXPECT_EQ(observer.column(0).back(), "- Aborted by user -");
}

}  // namespace
}  // namespace trimora
