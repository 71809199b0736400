#pragma once
// What every HTTP request of the program shares (the link prober, the test
// of the outside, the update check): libcurl set up once, http and https
// only, TLS verified, no signals, no redirects followed, and the proxy of
// the environment for every host but this computer's own.

#include <curl/curl.h>

#include <optional>
#include <stop_token>
#include <string>

namespace trimora::platform::http {

// A new request with the shared options set; nullptr when libcurl cannot
// make one.
CURL* newRequest();

// A new multi handle, for requests made side by side; nullptr when
// libcurl cannot make one.
CURLM* newMulti();

// The hosts asked directly, never through the environment's proxy: this
// computer's own names and addresses, and whatever the environment's
// no_proxy (or NO_PROXY) lists besides ("*" alone: every host).
std::string directHosts();

// Runs one request until it ends: its result, or nothing once stop was
// requested, which ends the wait at once.
std::optional<CURLcode> performUnlessStopped(CURL* request, std::stop_token stop);

}  // namespace trimora::platform::http
