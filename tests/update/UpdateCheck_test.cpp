#include "update/UpdateCheck.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "settings/Settings.h"
#include "support/TestHttpServer.h"
#include "support/TestTlsServer.h"

namespace trimora::update {
namespace {

using namespace std::chrono_literals;
using testing::TestHttpServer;
using testing::TestTlsServer;
using Clock = std::chrono::steady_clock;

std::string page(const std::string& version, const std::string& link = "https://d.example.org/") {
  return "<html><meta X-ZEDOD-OBJECT=Trimora+OSX X-ZEDOD-AUTHOR=Velmark+Software "
         "X-ZEDOD-VERSION=" + version + " X-ZEDOD-LINK=" + link +
         " X-ZEDOD-CHANGED=Faster+scanning&br;Fewer+alarms></html>";
}

CheckRequest requestTo(const std::string& server) {
  CheckRequest r;
  r.server = server;
  r.versionCode = "00513.009000";
  r.options.connectTimeout = 2000ms;
  r.options.totalTimeout = 5000ms;
  return r;
}

CheckRequest requestTo(TestHttpServer& s) { return requestTo("http://" + s.host()); }

TEST(UpdateCheck, RequestFollowsTheSettings) {
  Settings s = Settings::defaults();
  CheckRequest r = requestFor(s, "5.13");
  EXPECT_EQ(r.versionCode, "00513.009000");
  EXPECT_TRUE(r.server.rfind("https://", 0) == 0) << r.server;
  EXPECT_TRUE(r.directConnect);
  s.set("UpdateServer", std::string());
  s.set("DirectConnect", false);
  r = requestFor(s, "5.13");
  EXPECT_EQ(r.server, SettingsTable::find("UpdateServer")->defaultText);
  EXPECT_FALSE(r.directConnect);

  EXPECT_EQ(versionPageUrl("http://127.0.0.1:81/"), "http://127.0.0.1:81/zedod.htm");
  EXPECT_EQ(versionPageUrl("updates.example.org"), "https://updates.example.org/zedod.htm");
}

TEST(UpdateCheck, TheStoredServerAsTheCheckAsksIt) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"https://updates.example.org", "https://updates.example.org"},
      {"  updates.example.org:8443/trimora/  ", "https://updates.example.org:8443/trimora/"},
      {"HTTPS://Updates.Example.org", "https://Updates.Example.org"},
      // Plain http only for a server on this computer; others over https.
      {"http://updates.example.org", "https://updates.example.org"},
      {"http://updates.example.org:8080/x", "https://updates.example.org:8080/x"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"http://localhost/test", "http://localhost/test"},
      {"http://127.0.0.1.example.org", "https://127.0.0.1.example.org"},
      // No server address.
      {"", std::nullopt},
      {"ftp://updates.example.org", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"https://", std::nullopt},
      {"https://user:secret@updates.example.org", std::nullopt},
      {"https://updates.example.org?x=1", std::nullopt},
      {"https://updates.example.org/a b", std::nullopt},
      {"https://updates example.org", std::nullopt},
      {"https://updates.example.org:0", std::nullopt},
      {"https://updates.example.org:65536", std::nullopt},
      {"https://updates.example.org:", std::nullopt},
      {"https://-x.example.org", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
  };
  for (const auto& [stored, asked] : cases) EXPECT_EQ(serverAddress(stored), asked) << stored;

  // A value that names no server: the default server, and the value kept to be told.
  Settings s = Settings::defaults();
  s.set("UpdateServer", std::string("ftp://updates.example.org"));
  CheckRequest r = requestFor(s, "5.13");
  EXPECT_EQ(r.server, SettingsTable::find("UpdateServer")->defaultText);
  EXPECT_EQ(r.unusableServer, "ftp://updates.example.org");
  s.set("UpdateServer", std::string("http://updates.example.org"));
  r = requestFor(s, "5.13");
  EXPECT_EQ(r.server, "https://updates.example.org");
  EXPECT_EQ(r.unusableServer, "");
}

TEST(UpdateCheck, AServerWhoseCertificateNoOneVouchesForIsNotBelieved) {
  // Were its certificate not checked, the reply would announce a newer version.
  TestTlsServer server(TestHttpServer::replyWithBody(page("00514.008002")));
  const CheckResult r = checkVersion(requestTo("https://" + server.host()), {});
  EXPECT_EQ(r.outcome, Outcome::ConnectionError);
  EXPECT_EQ(r.errorCode, CURLE_PEER_FAILED_VERIFICATION) << r.errorText;
  EXPECT_GE(server.handshakes(), 1);
  EXPECT_EQ(server.requests(), 0);
}

TEST(UpdateCheck, RepliesOfALocalServer) {
  TestHttpServer server;
  const std::string ok = "HTTP/1.0 200 OK\r\n\r\n";
  struct Case {
    const char* what;
    std::string reply;  // "" the server's own 404 page
    Outcome outcome;
  };
  const Case cases[] = {
      {"newer", TestHttpServer::replyWithBody(page("00514.008002")), Outcome::Newer},
      {"same version", TestHttpServer::replyWithBody(page("00513.009000")), Outcome::Latest},
      {"garbage", TestHttpServer::replyWithBody("just some text"), Outcome::NoInformation},
      {"unbalanced", ok + "<a <b>", Outcome::UnexpectedReply},
      {"an error page", "", Outcome::NoInformation},
      {"closed before the announced length",
       "HTTP/1.0 200 OK\r\nContent-Length: 500\r\n\r\n" + page("00514.009000"),
       Outcome::ConnectionClosed},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string folder = "/case" + std::to_string(++n);
    if (!c.reply.empty()) server.setReply(folder + "/zedod.htm", {c.reply});
    const CheckResult r = checkVersion(requestTo(server.url(folder)), {});
    EXPECT_EQ(r.outcome, c.outcome) << c.what;
    if (c.outcome == Outcome::Newer) {
      EXPECT_EQ(r.newer.version, "5.14.0b2");
      EXPECT_EQ(r.newer.link, "https://d.example.org/");
      EXPECT_EQ(r.newer.changes, "Faster scanning\nFewer alarms");
    }
  }
  // One GET line and the Host line, nothing else.
  server.setReply("/zedod.htm", {TestHttpServer::replyWithBody(page("00514.008002"))});
  EXPECT_EQ(checkVersion(requestTo(server), {}).outcome, Outcome::Newer);
  EXPECT_EQ(server.lastRequest(),
            "GET /zedod.htm HTTP/1.0\r\nHost: " + server.host() + "\r\n\r\n");
}

TEST(UpdateCheck, AReplyInTwoPartsIsReadWhenComplete) {
  // The cut lies inside the entry: read after the first part, it would be
  // unbalanced or without a version.
  const std::string body = page("00600.009000", "https://d.example.org/long/path/to/download");
  const std::size_t cut = body.find("X-ZEDOD-VERSION") + 6;
  const std::string withLength = TestHttpServer::replyWithBody(body);
  const std::string head = withLength.substr(0, withLength.size() - body.size());
  const std::string untilClosed = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n";
  for (const std::string& h : {head, untilClosed}) {
    TestHttpServer server;
    server.setReply("/zedod.htm", {h + body.substr(0, cut), body.substr(cut)}, 300ms);
    const auto t0 = Clock::now();
    const CheckResult r = checkVersion(requestTo(server), {});
    EXPECT_GE(Clock::now() - t0, 250ms);
    ASSERT_EQ(r.outcome, Outcome::Newer) << h;
    EXPECT_EQ(r.newer.version, "6.0.0");
    EXPECT_EQ(r.newer.link, "https://d.example.org/long/path/to/download");
  }
}

TEST(UpdateCheck, UnreachableAndTimedOut) {
  EXPECT_EQ(checkVersion(requestTo("http://" + TestHttpServer::closedHost()), {}).outcome,
            Outcome::Unreachable);
  EXPECT_EQ(checkVersion(requestTo("http://" + std::string(64, 'a') + ".invalid"), {}).outcome,
            Outcome::Unreachable);

  TestHttpServer silent("/silent");
  CheckRequest r = requestTo("http://" + silent.host() + "/silent");
  r.options.totalTimeout = 300ms;
  const auto t0 = Clock::now();
  EXPECT_EQ(checkVersion(r, {}).outcome, Outcome::TimedOut);
  EXPECT_LT(Clock::now() - t0, 3s);
}

// Collects the one result of a check job.
struct Waiter : UpdateObserver {
  std::mutex m;
  std::condition_variable cv;
  std::optional<CheckResult> result;
  int calls = 0;
  void finished(const CheckResult& r) override {
    std::lock_guard l(m);
    result = r;
    ++calls;
    cv.notify_all();
  }
  std::optional<CheckResult> wait(std::chrono::milliseconds limit) {
    std::unique_lock l(m);
    cv.wait_for(l, limit, [&] { return result.has_value(); });
    return result;
  }
};

TEST(UpdateCheck, StopEndsTheJobAtOnce) {
  TestHttpServer silent("/silent");
  CheckRequest r = requestTo("http://" + silent.host() + "/silent");
  r.options.totalTimeout = 30000ms;
  UpdateCheck job;
  Waiter w;
  ASSERT_TRUE(job.start(r, w));
  EXPECT_FALSE(job.start(r, w));  // one check at a time
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(w.result);
  const auto t0 = Clock::now();
  job.stop();
  const auto result = w.wait(5s);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->outcome, Outcome::Stopped);
  EXPECT_LT(Clock::now() - t0, 500ms);
  EXPECT_FALSE(job.running());
  EXPECT_EQ(w.calls, 1);
}

// A check over a dial-up connection to 127.0.0.1:port, asked again every 20 ms.
CheckRequest dialUpRequest(int port) {
  CheckRequest r = requestTo("http://127.0.0.1:" + std::to_string(port));
  r.directConnect = false;
  r.options.retryDelay = 20ms;
  return r;
}

struct DialUpWaiter : Waiter {
  std::atomic<int> waits{0};
  void waitingForConnection() override { ++waits; }
};

TEST(UpdateCheck, ADialUpCheckWaitsForTheConnectionUntilTheServerAnswers) {
  const int port = TestHttpServer::refusedPort();
  UpdateCheck job;
  DialUpWaiter w;
  ASSERT_TRUE(job.start(dialUpRequest(port), w));
  // Far more attempts than a few: the check still waits.
  std::this_thread::sleep_for(600ms);
  EXPECT_FALSE(w.result);
  EXPECT_EQ(w.waits, 1);

  // The connection is up: the next attempt gets the reply (in place before
  // the server listens, as the check keeps trying meanwhile).
  TestHttpServer late("/missing", port, {{"/zedod.htm", TestHttpServer::replyWithBody(page("00514.009000"))}});
  const auto result = w.wait(5s);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->outcome, Outcome::Newer);
  EXPECT_EQ(late.hits("/zedod.htm"), 1);
  EXPECT_EQ(w.waits, 1);
}

TEST(UpdateCheck, ADialUpWaitWithoutAnAnswerEndsOnlyByStop) {
  UpdateCheck job;
  DialUpWaiter w;
  ASSERT_TRUE(job.start(dialUpRequest(TestHttpServer::refusedPort()), w));
  std::this_thread::sleep_for(600ms);
  EXPECT_FALSE(w.result);
  const auto t0 = Clock::now();
  job.stop();
  const auto result = w.wait(5s);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->outcome, Outcome::Stopped);
  EXPECT_LT(Clock::now() - t0, 500ms);
  EXPECT_EQ(w.waits, 1);

  // A reply the program cannot read ends the wait too; a permanent
  // connection never waits.
  TestHttpServer broken;
  broken.setReply("/zedod.htm", {"HTTP/1.0 200 OK\r\n\r\n<a <b>"});
  EXPECT_EQ(checkVersion(dialUpRequest(broken.port()), {}).outcome, Outcome::UnexpectedReply);
  CheckRequest permanent = dialUpRequest(TestHttpServer::refusedPort());
  permanent.directConnect = true;
  int waited = 0;
  EXPECT_EQ(checkVersion(permanent, {}, [&] { ++waited; }).outcome, Outcome::Unreachable);
  EXPECT_EQ(waited, 0);
}

}  // namespace
}  // namespace trimora::update
