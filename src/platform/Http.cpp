#include "platform/Http.h"

#include <cstdlib>
#include <mutex>

namespace trimora::platform::http {

std::string directHosts() {
  // Setting the list replaces the environment's, so that one is added.
  std::string hosts = "127.0.0.1,localhost,::1";
  const char* env = std::getenv("no_proxy");
  if (!env || !*env) env = std::getenv("NO_PROXY");
  if (env && *env) {
    const std::string listed = env;
    if (listed == "*") return listed;
    hosts += "," + listed;
  }
  return hosts;
}

namespace {

void setUp() {
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

CURLM* newMulti() {
  setUp();
  return curl_multi_init();
}

CURL* newRequest() {
  setUp();
  CURL* e = curl_easy_init();
  if (!e) return nullptr;
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075700
  // A request given up on a stop does not wait for its name lookup.
  curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
#endif
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_NOPROXY, directHosts().c_str());
  return e;
}

std::optional<CURLcode> performUnlessStopped(CURL* request, std::stop_token stop) {
  if (stop.stop_requested()) return std::nullopt;
  CURLM* multi = newMulti();
  if (!multi) return CURLE_OUT_OF_MEMORY;
  curl_multi_add_handle(multi, request);
  std::optional<CURLcode> result;
  {
    // Stop wakes the wait below at once, from whichever thread asks.
    std::stop_callback wake(stop, [multi] { curl_multi_wakeup(multi); });
    while (!result && !stop.stop_requested()) {
      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left))
        if (msg->msg == CURLMSG_DONE) result = msg->data.result;
      if (!result) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
  }
  curl_multi_remove_handle(multi, request);
  curl_multi_cleanup(multi);
  return result;
}

}  // namespace trimora::platform::http
