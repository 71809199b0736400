/*
 * Asks one site for its page over libcurl and boils the transfer down to one ProbeResult. onData
 * ends the transfer once more than 100 bytes have come, so a long page is not read to its end.
 */
#include "checkers/links/ConnectionTest.h"

#include "platform/Http.h"

namespace trimora {

namespace {

size_t onData(char*, size_t size, size_t count, void* user) {
  auto* received = static_cast<std::size_t*>(user);
  *received += size * count;
  // The answer has begun: that is all the test needs to know.
  return *received > 100 ? 0 : size * count;
}

class CurlConnectionTest : public ConnectionTest {
 public:
  ProbeResult probe(const std::string& url, std::chrono::milliseconds timeout,
                    std::stop_token stop) override {
    if (stop.stop_requested()) return ProbeResult::Stopped;
    CURL* curl = platform::http::newRequest();
    if (!curl) return ProbeResult::Refused;
    std::size_t received = 0;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    const std::optional<CURLcode> done = platform::http::performUnlessStopped(curl, stop);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);

    // An empty result means the stop cut the request short. This comes first because the lines
    // below read the curl code out of done.
    if (!done) return ProbeResult::Stopped;
    if (status > 0) return ProbeResult::Answered;  // any status, even 404
    // The cut made by onData comes back as CURLE_WRITE_ERROR. With more than 100 bytes received it
    // counts as an answer, even when no status was seen.
    if (*done == CURLE_WRITE_ERROR && received > 100) return ProbeResult::Answered;
    switch (*done) {
      case CURLE_COULDNT_RESOLVE_HOST:
      case CURLE_COULDNT_RESOLVE_PROXY:
        return ProbeResult::Unresolvable;
      case CURLE_OPERATION_TIMEDOUT:
        return ProbeResult::TimedOut;
      default:
        return ProbeResult::Refused;
    }
  }
};

}  // namespace

std::unique_ptr<ConnectionTest> makeCurlConnectionTest() {
  return std::make_unique<CurlConnectionTest>();
}

}  // namespace trimora
