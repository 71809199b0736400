#include "checkers/links/ExternalLinks.h"

#include <curl/curl.h>

#include <deque>
#include <mutex>

#include "text/Text.h"

namespace trimora::links {

namespace {

std::once_flag gCurlInit;

struct Transfer {
  CURL* easy = nullptr;
  std::size_t index = 0;
  long status = 0;
  std::size_t bodyBytes = 0;
  bool decided = false;  // we cut the transfer ourselves
};

// "HTTP/1.1 404 Not Found": the final reply's status ends the transfer;
// informational 1xx replies are passed over.
std::size_t onHeader(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t len = size * n;
  const std::string_view line(data, len);
  if (line.size() > 5 && text::startsWithCI(line, "HTTP/")) {
    const std::size_t sp = line.find(' ');
    long code = 0;
    if (sp != std::string_view::npos)
      for (std::size_t i = sp + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        code = code * 10 + (line[i] - '0');
    if (code >= 200) {
      t->status = code;
      t->decided = true;
      return 0;  // cut: the body is never read
    }
  }
  return len;
}

std::size_t onBody(char*, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->bodyBytes += size * n;
  if (t->status != 0 || t->bodyBytes > 100) {
    t->decided = true;
    return 0;
  }
  return size * n;
}

ProbeVerdict verdictFor(const Transfer& t, CURLcode result) {
  ProbeVerdict v;
  if (t.status >= 200) {
    v.status = t.status;
    const bool broken = t.status == 404 || t.status == 410;
    v.kind = broken ? ProbeVerdict::Kind::Broken : ProbeVerdict::Kind::Fine;
    v.reason = std::to_string(t.status);
  } else if (t.decided && t.bodyBytes > 100) {
    v.kind = ProbeVerdict::Kind::Fine;  // a reply without a status line
  } else if (result == CURLE_OPERATION_TIMEDOUT) {
    v.kind = ProbeVerdict::Kind::Broken;
    v.reason = "timeout";
  } else {
    v.kind = ProbeVerdict::Kind::Broken;
    v.reason = result == CURLE_OK ? "no reply" : curl_easy_strerror(result);
  }
  return v;
}

}  // namespace

bool isHttpLink(std::string_view link) {
  return text::startsWithCI(link, "http://") || text::startsWithCI(link, "https://");
}

bool isHostRelativeLink(std::string_view link) { return link.substr(0, 2) == "//"; }

const ProbeVerdict* ExternalVerdictCache::find(const std::string& url) const {
  const auto it = verdicts_.find(url);
  return it == verdicts_.end() ? nullptr : &it->second;
}

void ExternalVerdictCache::store(const std::string& url, const ProbeVerdict& verdict) {
  verdicts_[url] = verdict;
}

bool SharedVerdicts::claim(const std::string& url) {
  std::lock_guard lock(mutex_);
  if (cache_.find(url) || asking_.count(url)) return false;
  asking_.insert(url);
  return true;
}

void SharedVerdicts::settle(const std::string& url, const ProbeVerdict& verdict) {
  {
    std::lock_guard lock(mutex_);
    if (verdict.kind != ProbeVerdict::Kind::Undecided) cache_.store(url, verdict);
    asking_.erase(url);
  }
  settled_.notify_all();
}

std::optional<ProbeVerdict> SharedVerdicts::await(const std::string& url, std::stop_token stop) {
  std::unique_lock lock(mutex_);
  settled_.wait(lock, stop, [&] { return asking_.count(url) == 0; });
  if (const ProbeVerdict* v = cache_.find(url)) return *v;
  return std::nullopt;
}

HttpProber::HttpProber() {
  std::call_once(gCurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpProber::~HttpProber() {
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::vector<ProbeVerdict> HttpProber::probe(const std::vector<std::string>& urls,
                                            const Options& options, std::stop_token stop,
                                            const std::function<void(std::size_t)>& onStart) {
  std::vector<ProbeVerdict> verdicts(urls.size());
  if (urls.empty()) return verdicts;
  if (!multi_) multi_ = curl_multi_init();
  auto* m = static_cast<CURLM*>(multi_);
  if (!m) {
    for (auto& v : verdicts) v.reason = "could not start the HTTP client";
    return verdicts;
  }
  const int parallel = options.maxParallel < 1 ? 1 : options.maxParallel;
  // No connection limits inside curl: a request queued there would spend
  // its deadline waiting; the pool below caps what is in flight instead.

  // Stop wakes the wait below at once, from whichever thread asks.
  std::stop_callback wake(stop, [m] { curl_multi_wakeup(m); });

  std::deque<std::size_t> pending;
  for (std::size_t i = 0; i < urls.size(); ++i) pending.push_back(i);
  std::vector<std::unique_ptr<Transfer>> active;

  auto finish = [&](Transfer* t, CURLcode result) {
    verdicts[t->index] = verdictFor(*t, result);
    curl_multi_remove_handle(m, t->easy);
    curl_easy_cleanup(t->easy);
    t->easy = nullptr;
  };

  while (!pending.empty() || !active.empty()) {
    if (stop.stop_requested()) break;
    while (!pending.empty() && static_cast<int>(active.size()) < parallel) {
      auto t = std::make_unique<Transfer>();
      t->index = pending.front();
      pending.pop_front();
      t->easy = curl_easy_init();
      if (!t->easy) {
        verdicts[t->index].kind = ProbeVerdict::Kind::Broken;
        verdicts[t->index].reason = "could not start the request";
        continue;
      }
      CURL* e = t->easy;
      curl_easy_setopt(e, CURLOPT_URL, urls[t->index].c_str());
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
      curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
      curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
      curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
      curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count()));
      curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
      curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
      curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
      curl_easy_setopt(e, CURLOPT_HTTP09_ALLOWED, 1L);
      curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &onHeader);
      curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
      curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
      curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
      curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
      if (onStart) onStart(t->index);
      curl_multi_add_handle(m, e);
      ++sent_;
      active.push_back(std::move(t));
    }
    int running = 0;
    curl_multi_perform(m, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      void* priv = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
      finish(static_cast<Transfer*>(priv), msg->data.result);
    }
    std::erase_if(active, [](const std::unique_ptr<Transfer>& t) { return t->easy == nullptr; });
    if (!active.empty() && !stop.stop_requested()) curl_multi_poll(m, nullptr, 0, 1000, nullptr);
  }
  // Given up: the transfers still pending end now, without a verdict.
  for (auto& t : active) {
    if (!t->easy) continue;
    curl_multi_remove_handle(m, t->easy);
    curl_easy_cleanup(t->easy);
  }
  return verdicts;
}

}  // namespace trimora::links
