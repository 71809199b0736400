/*
 * Asks the update server for its version page and judges the answer. requestFor turns the settings
 * into a request, checkVersion fetches the page through libcurl, repeating this while it waits for
 * a dial-up connection, and resultOfReply compares the program's entry with its own version code.
 * UpdateCheck runs checkVersion on a thread of its own and hands the result to the observer there.
 * The stop token given to that thread reaches both the transfer and the pause between two tries.
 */
#include "update/UpdateCheck.h"

#include <curl/curl.h>

#include <condition_variable>
#include <mutex>

#include "app/VersionCode.h"
#include "platform/Http.h"
#include "settings/Settings.h"
#include "text/Text.h"
#include "update/ZedodReply.h"

namespace trimora::update {

namespace {

// Where one transfer gathers its reply. tooLarge records that onBody ended the transfer itself,
// which the code from libcurl alone would not tell.
struct Body {
  std::string bytes;
  std::size_t limit = 0;
  bool tooLarge = false;
};

// libcurl calls this for each piece of the body. Returning a count other than the one delivered
// makes it abort the transfer. A reply of exactly limit bytes still passes; one byte more does
// not.
std::size_t onBody(char* data, std::size_t size, std::size_t n, void* user) {
  auto* b = static_cast<Body*>(user);
  const std::size_t len = size * n;
  if (b->bytes.size() + len > b->limit) {
    b->tooLarge = true;
    return 0;  // ends the transfer
  }
  b->bytes.append(data, len);
  return len;
}

// With CURLE_OK the error fields keep their defaults. Otherwise the detailed text is preferred,
// and libcurl's general text for the code fills in when detail is null or empty. The text is
// copied, so detail may be a buffer local to the caller.
CheckResult resultOf(Outcome outcome, CURLcode code = CURLE_OK, const char* detail = nullptr) {
  CheckResult r;
  r.outcome = outcome;
  if (code != CURLE_OK) {
    r.errorCode = static_cast<int>(code);
    r.errorText = detail && *detail ? detail : curl_easy_strerror(code);
  }
  return r;
}

// A complete reply body, or why there is none.
struct Fetched {
  // Tells which of the other two fields counts: body when true, failure when false.
  bool complete = false;
  std::string body;
  CheckResult failure;
};

Fetched failed(Outcome outcome, CURLcode code = CURLE_OK, const char* detail = nullptr) {
  return {.complete = false, .body = {}, .failure = resultOf(outcome, code, detail)};
}

// One request of the version page; a stop request ends it at once.
Fetched fetch(const std::string& url, const CheckOptions& o, std::stop_token stop) {
  CURL* easy = platform::http::newRequest();
  // A header name with nothing after its colon makes libcurl leave out the header it would send by
  // itself.
  curl_slist* headers = curl_slist_append(nullptr, "Accept:");  // only the Host line is sent
  if (!easy || !headers) {
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
    return failed(Outcome::ConnectionError, CURLE_OUT_OF_MEMORY);
  }
  // The handle keeps pointers to body and detail, and libcurl does not copy the header list
  // either, so all three must live until the transfer is over.
  Body body{.bytes = {}, .limit = o.maxReplyBytes};
  char detail[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(o.connectTimeout.count()));
  // This limit covers the whole transfer, connecting included. Running into it or into the connect
  // limit gives the same code, CURLE_OPERATION_TIMEDOUT.
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(o.totalTimeout.count()));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, detail);
  const std::optional<CURLcode> result = platform::http::performUnlessStopped(easy, stop);
  curl_easy_cleanup(easy);
  curl_slist_free_all(headers);

  const bool done = result.has_value();
  const CURLcode rc = result.value_or(CURLE_OK);
  if (!done) return failed(Outcome::Stopped);
  // Must come before the switch: the abort by onBody reaches rc as a write error, which would be
  // reported as a connection error.
  if (body.tooLarge) return failed(Outcome::NoInformation);
  switch (rc) {
    case CURLE_OK:
      // The status plays no part: an error page is read like any other.
      return {.complete = true, .body = std::move(body.bytes), .failure = {}};
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return failed(Outcome::Unreachable, rc, detail);
    case CURLE_OPERATION_TIMEDOUT:
      return failed(Outcome::TimedOut, rc, detail);
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
      return failed(Outcome::ConnectionClosed, rc, detail);
    default:
      return failed(Outcome::ConnectionError, rc, detail);
  }
}

// Waits for delay or a stop request; false when stopped.
bool pause(std::chrono::milliseconds delay, std::stop_token stop) {
  // Nothing else uses this mutex; it exists because the condition variable needs a lock to wait
  // with.
  std::mutex m;
  std::condition_variable_any cv;
  std::unique_lock lock(m);
  // The condition is false throughout, so a spurious wake-up does not cut the delay short.
  // wait_for therefore returns false after a timeout and after a stop alike, and the token tells
  // the two apart.
  return !cv.wait_for(lock, stop, delay, [] { return false; }) && !stop.stop_requested();
}

}  // namespace

std::optional<std::string> serverAddress(std::string_view stored) {
  auto alnum = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  stored = text::trim(stored);
  std::string_view scheme = "https";
  if (const std::size_t sep = stored.find("://"); sep != std::string_view::npos) {
    scheme = stored.substr(0, sep);
    if (!text::equalsCI(scheme, "https") && !text::equalsCI(scheme, "http")) return std::nullopt;
    stored.remove_prefix(sep + 3);
  }
  const std::size_t slash = stored.find('/');
  const std::string_view authority = stored.substr(0, slash);
  const std::string_view path = slash == std::string_view::npos ? "" : stored.substr(slash);
  const std::size_t colon = authority.find(':');
  const std::string_view host = authority.substr(0, colon);
  if (host.empty() || host.front() == '.' || host.front() == '-') return std::nullopt;
  for (const char c : host)
    if (!alnum(c) && c != '.' && c != '-') return std::nullopt;
  if (colon != std::string_view::npos) {
    const std::string_view port = authority.substr(colon + 1);
    // Five digits at most keep n at 99999 or below, so it cannot overflow before the range test.
    if (port.empty() || port.size() > 5) return std::nullopt;
    long n = 0;
    for (const char c : port) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (n < 1 || n > 65535) return std::nullopt;
  }
  // "?" and "#" are not in the list, so a query or fragment makes the whole value unusable.
  for (const char c : path)
    if (!alnum(c) && std::string_view("-._~/%").find(c) == std::string_view::npos)
      return std::nullopt;
  // localhost, or an address 127.a.b.c written in digits.
  bool loopback = host.starts_with("127.") && host.back() != '.';
  // Digits alone and exactly three dots are required, because a name such as "127.example.org"
  // also begins with "127." but may belong to any computer.
  int dots = 0;
  for (const char c : host) {
    if (c == '.') ++dots;
    else if (c < '0' || c > '9') loopback = false;
  }
  const bool thisComputer = text::equalsCI(host, "localhost") || (loopback && dots == 3);
  const bool plain = text::equalsCI(scheme, "http") && thisComputer;
  return std::string(plain ? "http://" : "https://") + std::string(authority) + std::string(path);
}

CheckRequest requestFor(const Settings& settings, std::string_view versionText) {
  CheckRequest r;
  const std::string& stored = settings.getText("UpdateServer");
  const std::string_view fallback = SettingsTable::find("UpdateServer")->defaultText;
  if (auto server = serverAddress(stored)) {
    r.server = std::move(*server);
  } else {
    // Dereferenced without a test: the default text of UpdateServer must itself be an address
    // serverAddress accepts. Keep this true when changing the default.
    r.server = *serverAddress(fallback);
    // An empty setting simply means the default and is not reported as unusable.
    if (!stored.empty()) r.unusableServer = stored;
  }
  r.versionCode = VersionCode(versionText);
  r.directConnect = settings.getBool("DirectConnect");
  return r;
}

std::string versionPageUrl(std::string_view server) {
  std::string url(server);
  if (url.find("://") == std::string::npos) url.insert(0, "https://");
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url + std::string(kZedodPath);
}

CheckResult resultOfReply(std::string_view body, std::string_view ownCode) {
  const ParsedReply reply = parseReply(body);
  switch (reply.kind) {
    case ParsedReply::Kind::Unbalanced:
      return resultOf(Outcome::UnexpectedReply);
    case ParsedReply::Kind::NoEntry:
      return resultOf(Outcome::NoInformation);
    case ParsedReply::Kind::Entry:
      break;
  }
  // The comparison uses the packed codes as they are; convertVersion only makes the text to show.
  if (!isNewer(ownCode, reply.entry.version)) return resultOf(Outcome::Latest);
  CheckResult r = resultOf(Outcome::Newer);
  r.newer = {.version = convertVersion(reply.entry.version),
             .link = reply.entry.link,
             .changes = reply.entry.changes};
  return r;
}

CheckResult checkVersion(const CheckRequest& request, std::stop_token stop,
                         const std::function<void()>& waiting) {
  const std::string url = versionPageUrl(request.server);
  bool waitingForConnection = false;
  for (;;) {
    Fetched f = fetch(url, request.options, stop);
    // A reply ends the check, whatever it holds; so does a stop.
    if (f.complete) return resultOfReply(f.body, request.versionCode);
    const Outcome failed = f.failure.outcome;
    // NoInformation from fetch means a reply over the size limit. Asking again would not help, so
    // it ends the check even during the wait.
    if (failed == Outcome::Stopped || failed == Outcome::NoInformation) return f.failure;
    // Only the first failure decides whether to wait: it must be Unreachable, with directConnect
    // off. Once waiting, timeouts and broken connections also lead to another try.
    if (!waitingForConnection) {
      if (failed != Outcome::Unreachable || request.directConnect) return f.failure;
      waitingForConnection = true;
      if (waiting) waiting();
    }
    if (!pause(request.options.retryDelay, stop)) return resultOf(Outcome::Stopped);
  }
}

// Only asks for the stop; the join happens when thread_ is destroyed. As thread_ is declared after
// running_, it goes first, and the thread can still write running_ while it ends.
UpdateCheck::~UpdateCheck() { stop(); }

// The exchange tests and sets the flag in one step, so of two simultaneous calls only one starts a
// check. The request moves into the thread, but the observer is held by reference and must outlive
// the check.
bool UpdateCheck::start(CheckRequest request, UpdateObserver& observer) {
  if (running_.exchange(true)) return false;
  thread_ = std::jthread([this, request = std::move(request), &observer](std::stop_token stop) {
    const CheckResult result =
        checkVersion(request, stop, [&observer] { observer.waitingForConnection(); });
    running_ = false;
    observer.finished(result);
  });
  return true;
}

// Returns without waiting for the thread. With no check started yet there is nothing to stop and
// the call does nothing.
void UpdateCheck::stop() { thread_.request_stop(); }

}  // namespace trimora::update
