#pragma once
// The test of the internet connection before the first external link
// beyond this computer and the private networks is checked (OutsideGate):
// ask a well-known site for its home page and, when its name cannot be
// resolved, a second one. Only two names that cannot be resolved fail the
// test; an answer (any status), a refusal or a time-out passes it.

#include <chrono>
#include <memory>
#include <stop_token>
#include <string>

namespace trimora {

enum class ProbeResult {
  Answered,      // an HTTP answer arrived, whatever its status
  Unresolvable,  // the host name could not be resolved (the old error 103)
  Refused,       // the connection could not be made
  TimedOut,      // no answer within the time allowed
  Stopped,       // the run was asked to stop
};

class ConnectionTest {
 public:
  virtual ~ConnectionTest() = default;
  // One GET of url; returns when it has an outcome.
  virtual ProbeResult probe(const std::string& url, std::chrono::milliseconds timeout,
                            std::stop_token stop) = 0;
};

// The real test over libcurl (plain HTTP; the environment's proxy as every
// request of the program takes it, platform::http). The two sites are the stored settings
// ConnectionTestSite1 and ConnectionTestSite2 ("host" or "host:port").
std::unique_ptr<ConnectionTest> makeCurlConnectionTest();

}  // namespace trimora
