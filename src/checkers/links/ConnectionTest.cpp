#include "checkers/links/ConnectionTest.h"

#include <curl/curl.h>

#include <mutex>

namespace trimora {

namespace {

struct Transfer {
  std::stop_token stop;
  std::size_t received = 0;
  bool stopped = false;
};

size_t onData(char*, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->received += size * count;
  // The answer has begun: that is all the test needs to know.
  return t->received > 100 ? 0 : size * count;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->stop.stop_requested()) {
    t->stopped = true;
    return 1;
  }
  return 0;
}

class CurlConnectionTest : public ConnectionTest {
 public:
  CurlConnectionTest() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  }

  ProbeResult probe(const std::string& url, std::chrono::milliseconds timeout,
                    std::stop_token stop) override {
    if (stop.stop_requested()) return ProbeResult::Stopped;
    CURL* curl = curl_easy_init();
    if (!curl) return ProbeResult::Refused;
    Transfer t{stop};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075700
    // A transfer given up on a stop does not wait for its name lookup.
    curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
#endif
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);

    if (t.stopped) return ProbeResult::Stopped;
    if (status > 0) return ProbeResult::Answered;  // any status, even 404
    if (rc == CURLE_WRITE_ERROR && t.received > 100) return ProbeResult::Answered;
    switch (rc) {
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
