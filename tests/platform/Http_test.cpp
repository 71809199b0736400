/*
 * Checks which hosts are asked without a proxy and that a stop ends a running request, using small
 * servers on this computer. A request comes from newRequest, gets its URL, runs in
 * performUnlessStopped and is freed by the caller with curl_easy_cleanup.
 */
#include "platform/Http.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/ScopedEnv.h"
#include "support/StopLater.h"
#include "support/TestHttpServer.h"

namespace trimora::platform::http {
namespace {

using namespace std::chrono_literals;
using trimora::testing::ScopedEnv;
using trimora::testing::TestHttpServer;

// This computer is always asked directly; the environment's own list of
// such hosts still counts.
TEST(Http, ThisComputerIsNeverAskedThroughAProxy) {
  const struct {
    const char* noProxy;
    const char* NO_PROXY;
    const char* hosts;
  } cases[] = {
      {"", "", "127.0.0.1,localhost,::1"},
      {"intranet.lan,.corp", "", "127.0.0.1,localhost,::1,intranet.lan,.corp"},
      {"", "10.0.0.0/8", "127.0.0.1,localhost,::1,10.0.0.0/8"},
      {"*", "", "*"},
  };
  for (const auto& c : cases) {
    // Both spellings are set in each case, so a value from the machine's own environment cannot
    // slip in. A lone star already means every host, and curl takes it so only when it is the
    // whole list; that is why nothing is put before it.
    ScopedEnv lower("no_proxy", c.noProxy), upper("NO_PROXY", c.NO_PROXY);
    EXPECT_EQ(directHosts(), c.hosts) << c.noProxy << c.NO_PROXY;
  }

  // A proxy that is not there stands in the way of no request here.
  TestHttpServer server("/ok");
  ScopedEnv proxy("http_proxy", TestHttpServer::closedHost());
  // With both lists empty, only the built-in hosts can keep these requests away from the dead
  // proxy.
  ScopedEnv lower("no_proxy", ""), upper("NO_PROXY", "");
  for (const std::string url : {server.url("/ok"), "http://localhost:" + std::to_string(server.port()) + "/ok"}) {
    CURL* request = newRequest();
    ASSERT_NE(request, nullptr);
    curl_easy_setopt(request, CURLOPT_URL, url.c_str());
    EXPECT_EQ(performUnlessStopped(request, {}), CURLE_OK) << url;
    long status = 0;
    curl_easy_getinfo(request, CURLINFO_RESPONSE_CODE, &status);
    EXPECT_EQ(status, 200) << url;
    curl_easy_cleanup(request);
  }
}

TEST(Http, AStopEndsARequestAtOnce) {
  TestHttpServer silent("/silent");
  CURL* request = newRequest();
  ASSERT_NE(request, nullptr);
  curl_easy_setopt(request, CURLOPT_URL, silent.url("/").c_str());
  const trimora::testing::StopLater stop(200ms);
  // No value means stopped, which keeps a stop apart from every curl result, errors included.
  EXPECT_EQ(performUnlessStopped(request, stop.token()), std::nullopt);
  EXPECT_LT(stop.since(), 250ms);
  curl_easy_cleanup(request);
}

}  // namespace
}  // namespace trimora::platform::http
