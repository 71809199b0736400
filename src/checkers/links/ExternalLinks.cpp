/*
 * Finds out whether external URLs answer, and whether they may be asked at all. OutsideGate sorts
 * URLs by host into home and outside and runs its test at the first outside one. SharedVerdicts
 * lets one thread claim a URL while others wait for its verdict, so a claim has to be followed by
 * settle. HttpProber sends a batch of requests through one curl multi handle, where the callbacks
 * cut each transfer as soon as its fate is known and verdictFor turns what they noted into a
 * verdict. Mutexes guard the state of the gate and of the verdicts, and slow work such as name
 * lookups runs without them.
 */
#include "checkers/links/ExternalLinks.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/Http.h"
#include "text/Text.h"

namespace trimora::links {

namespace {

// What the callbacks note about one request. index is the URL's place in the caller's list, and
// easy turns null when the request is finished, which marks the entry for removal from the pool.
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
  // Returning 0 makes curl abort with an error, so verdictFor has to look at the noted status
  // before the curl result. For "HTTP/1.1 404 Not Found" the digits after the first blank give 404
  // and the transfer is cut, whereas "HTTP/1.1 100 Continue" gives 100 and reading goes on. A
  // redirect such as 301 is a final status here too.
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

// Counts the bytes of a reply that brought no status line. More than 100 of them are enough to
// call it an answer, and the transfer is cut there.
std::size_t onBody(char*, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  t->bodyBytes += size * n;
  if (t->status != 0 || t->bodyBytes > 100) {
    t->decided = true;
    return 0;
  }
  return size * n;
}

// The order of the tests matters: a cut made by the callbacks also leaves an error in result, so
// what they noted goes first. Among statuses 404 and 410 alone mean broken; a 403 or 500 shows
// that a server answered and is Fine, with the number kept as the reason.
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

std::string hostOf(std::string_view url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return {};
  std::string_view authority = url.substr(scheme + 3);
  // The path is cut off before the "@" is looked for, or an "@" inside the path would be taken for
  // the end of a user name.
  authority = authority.substr(0, std::min(authority.find_first_of("/?#"), authority.size()));
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  std::string_view host = authority;
  if (!host.empty() && host.front() == '[') {
    const std::size_t close = host.find(']');
    host = close == std::string_view::npos ? std::string_view() : host.substr(1, close - 1);
  } else if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    host = host.substr(0, colon);
  }
  while (!host.empty() && host.back() == '.') host.remove_suffix(1);
  std::string out(host);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

namespace {

// An address literal of this computer or a private network; nullopt for
// text that is no address.
std::optional<bool> localAddress(const std::string& text) {
  in_addr v4{};
  if (::inet_pton(AF_INET, text.c_str(), &v4) == 1) {
    const std::uint32_t a = ntohl(v4.s_addr);
    const auto in = [a](std::uint32_t net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
    return in(0x7f000000, 8) || in(0x0a000000, 8) || in(0xac100000, 12) || in(0xc0a80000, 16) ||
           in(0xa9fe0000, 16);
  }
  in6_addr v6{};
  if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
    const unsigned char* b = v6.s6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
      char four[INET_ADDRSTRLEN];
      return ::inet_ntop(AF_INET, b + 12, four, sizeof four) && localAddress(four).value_or(false);
    }
    return IN6_IS_ADDR_LOOPBACK(&v6) || (b[0] & 0xfe) == 0xfc || (b[0] == 0xfe && (b[1] & 0xc0) == 0x80);
  }
  return std::nullopt;
}

}  // namespace

// A failed lookup gives an empty list, the same as a name without addresses.
HostResolver systemResolver() {
  return [](const std::string& host) {
    std::vector<std::string> out;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // One socket type is asked for, since getaddrinfo would otherwise list an address once for
    // each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return out;
    for (const addrinfo* a = found; a; a = a->ai_next) {
      char text[INET6_ADDRSTRLEN] = {};
      const void* where = a->ai_family == AF_INET
                              ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr)
                              : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr);
      if ((a->ai_family == AF_INET || a->ai_family == AF_INET6) &&
          ::inet_ntop(a->ai_family, where, text, sizeof text))
        out.emplace_back(text);
    }
    ::freeaddrinfo(found);
    return out;
  };
}

// Expects host as hostOf gives it, in lower case. The name and address literals are decided first,
// so resolve is called just for real names; learnHosts relies on this.
bool isLocalOrPrivateHost(const std::string& host, const HostResolver& resolve) {
  if (host.empty()) return false;
  if (host == "localhost" || text::endsWithCI(host, ".localhost")) return true;
  if (const std::optional<bool> literal = localAddress(host)) return *literal;
  const std::vector<std::string> addresses = resolve ? resolve(host) : std::vector<std::string>{};
  return !addresses.empty() && std::all_of(addresses.begin(), addresses.end(), [](const std::string& a) {
    return localAddress(a).value_or(false);
  });
}

// Answers stand in the order of hosts. An empty optional means the stop came before the answer,
// while an empty list inside it means the lookup found nothing. A lookup under way in getaddrinfo
// cannot be interrupted, so the threads are detached and the caller stops waiting instead of
// joining them.
std::vector<std::optional<std::vector<std::string>>> resolveEachUnlessStopped(
    const HostResolver& resolve, const std::vector<std::string>& hosts, std::stop_token stop,
    std::size_t atOnce) {
  std::vector<std::optional<std::vector<std::string>>> out(hosts.size());
  if (hosts.empty() || stop.stop_requested()) return out;
  // What the threads share; they keep it, and their own copies of the
  // resolver and the names, for as long as they need: a thread may
  // outlive the caller and the run.
  struct Work {
    HostResolver resolve;
    std::vector<std::string> hosts;
    std::mutex mutex;
    std::condition_variable_any answered;
    std::vector<std::optional<std::vector<std::string>>> answers;
    // next is the first name no thread has taken, left the number of names without an answer yet.
    // They differ while lookups are under way, and the caller waits for left to reach 0.
    std::size_t next = 0, left = 0;
    bool givenUp = false;
  };
  auto work = std::make_shared<Work>();
  work->resolve = resolve;
  work->hosts = hosts;
  work->answers.resize(hosts.size());
  work->left = hosts.size();
  auto resolveNext = [](const std::shared_ptr<Work>& w) {
    for (;;) {
      std::size_t i;
      {
        std::lock_guard lock(w->mutex);
        if (w->givenUp || w->next == w->hosts.size()) return;
        i = w->next++;
      }
      // Runs without the lock, so that lookups go side by side. Reading hosts here is fine because
      // it does not change once the threads have started.
      std::vector<std::string> found = w->resolve ? w->resolve(w->hosts[i]) : std::vector<std::string>{};
      {
        std::lock_guard lock(w->mutex);
        w->answers[i] = std::move(found);
        --w->left;
      }
      w->answered.notify_all();
    }
  };
  const std::size_t threads = std::min(hosts.size(), std::max<std::size_t>(atOnce, 1));
  std::size_t started = 0;
  for (; started < threads; ++started) {
    try {
      std::thread(resolveNext, work).detach();
    } catch (const std::system_error&) {
      break;  // no more threads to be had
    }
  }
  if (started == 0) resolveNext(work);  // none at all: one after another, here
  std::unique_lock lock(work->mutex);
  work->answered.wait(lock, stop, [&] { return work->left == 0; });
  work->givenUp = true;  // a stop: the names not begun are never asked
  // Copied, and while the lock is still held: after a stop a late thread may yet write its answer
  // into the shared list.
  return work->answers;
}

OutsideGate::OutsideGate(std::function<bool()> test, HostResolver resolve)
    : test_(std::move(test)), resolve_(std::move(resolve)) {}

// Makes sure atHome_ has an entry for the host of each URL. False means a stop left a name
// unresolved; what was learned until then is kept.
bool OutsideGate::learnHosts(const std::vector<std::string>& urls, std::stop_token stop) {
  // The hosts not known yet whose answer needs a name server.
  std::vector<std::string> unknown;
  {
    std::lock_guard lock(mutex_);
    std::set<std::string, std::less<>> seen;
    for (const std::string& url : urls) {
      std::string host = hostOf(url);
      if (atHome_.count(host) || !seen.insert(host).second) continue;
      // Decided by the name alone, or by its being no name.
      bool asked = false;
      const bool home = isLocalOrPrivateHost(host, [&](const std::string&) {
        asked = true;
        return std::vector<std::string>{};
      });
      if (asked)
        unknown.push_back(std::move(host));
      else
        atHome_.emplace(std::move(host), home);
    }
  }
  // Resolved side by side and without the lock; two pages that ask for one
  // name meanwhile both get the same answer.
  const auto addresses = resolveEachUnlessStopped(resolve_, unknown, stop, kLookupsAtOnce);
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < unknown.size(); ++i) {
    if (!addresses[i]) return false;
    atHome_.emplace(unknown[i], isLocalOrPrivateHost(unknown[i], [&](const std::string&) {
                      return *addresses[i];
                    }));
  }
  return true;
}

// The first caller to find the state Untested runs the test, and callers that come meanwhile wait
// for its result. Empty when stop was requested.
std::optional<OutsideGate::State> OutsideGate::outcome(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  decided_.wait(lock, stop, [&] { return state_ != State::Testing; });
  if (stop.stop_requested()) return std::nullopt;
  if (state_ != State::Untested) return state_;
  state_ = State::Testing;
  // Released before the test, which may take long, and because Settle locks the same mutex again
  // at the end.
  lock.unlock();
  // Whatever becomes of the test, the pages that wait for it go on.
  State after = State::Untested;
  // Runs on every way out, an exception from the test included. Without it the state could stay
  // Testing and the waiting threads would hang. If after is still Untested, one of the waiting
  // callers takes the test over.
  struct Settle {
    OutsideGate& gate;
    State& after;
    ~Settle() {
      {
        std::lock_guard lock(gate.mutex_);
        gate.state_ = after;
      }
      gate.decided_.notify_all();
    }
  } settle{*this, after};
  const bool reachable = test_();
  // A test cut short by a stop says nothing of the outside.
  if (stop.stop_requested()) return std::nullopt;
  after = reachable ? State::Passed : State::Failed;
  return after;
}

std::vector<bool> OutsideGate::allows(const std::vector<std::string>& urls, std::stop_token stop) {
  std::vector<bool> allowed(urls.size(), false);
  {
    std::lock_guard lock(mutex_);
    // Once the test has passed, home or outside makes no difference, so no name is looked up any
    // more.
    if (state_ == State::Passed) return std::vector<bool>(urls.size(), true);
  }
  // Each host at home or not, all of them at once; a stop before they are
  // known asks none.
  if (!learnHosts(urls, stop)) return allowed;
  std::optional<State> decided;
  for (std::size_t i = 0; i < urls.size(); ++i) {
    bool home;
    {
      std::lock_guard lock(mutex_);
      // at() finds an entry because learnHosts returned true, which means that it stored each of
      // these hosts.
      home = atHome_.at(hostOf(urls[i]));
    }
    if (home) {
      allowed[i] = true;
      continue;
    }
    // The first link beyond: the outside is tested now, once.
    if (!decided) decided = outcome(stop);
    // A stop during the test: this URL and those after it stay not allowed, home ones among them.
    if (!decided) break;
    allowed[i] = decided == State::Passed;
  }
  return allowed;
}

// False while the test is still under way.
bool OutsideGate::tested() const {
  std::lock_guard lock(mutex_);
  return state_ == State::Passed || state_ == State::Failed;
}

bool OutsideGate::failed() const {
  std::lock_guard lock(mutex_);
  return state_ == State::Failed;
}

namespace {

// path ("/a/b/../c") without its dot steps.
std::string withoutDotSteps(std::string_view path) {
  std::vector<std::string_view> steps;
  bool folder = false;  // the path ends in a dot step: it names a folder
  std::string_view rest = path.substr(path.empty() || path.front() != '/' ? 0 : 1);
  for (;;) {
    const std::size_t slash = rest.find('/');
    const std::string_view step = rest.substr(0, slash);
    const bool last = slash == std::string_view::npos;
    if (step == "." || step == "..") {
      // A ".." above the root has nothing to remove and is dropped, so "/../a" becomes "/a".
      if (step == ".." && !steps.empty()) steps.pop_back();
      folder = last;
    } else {
      steps.push_back(step);
    }
    if (last) break;
    rest = rest.substr(slash + 1);
  }
  std::string out = "/";
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (i > 0) out += '/';
    out += steps[i];
  }
  // "/a/b/.." leaves the step "a" and becomes "/a/". When no step is left, the "/" put in at the
  // start is enough.
  if (folder && !steps.empty()) out += '/';
  return out;
}

}  // namespace

std::string resolveAgainst(std::string_view base, std::string_view link) {
  const std::string_view whole = base.substr(0, base.find('#'));
  if (link.empty() || link.front() == '#') return std::string(whole) + std::string(link);
  const std::size_t scheme = whole.find("://");
  const std::size_t pathAt =
      scheme == std::string_view::npos ? whole.size()
                                       : std::min(whole.find_first_of("/?", scheme + 3), whole.size());
  const std::string_view origin = whole.substr(0, pathAt);
  std::string_view basePath = whole.substr(pathAt);
  basePath = basePath.substr(0, basePath.find('?'));
  if (basePath.empty()) basePath = "/";
  if (link.front() == '?') return std::string(origin) + std::string(basePath) + std::string(link);
  // The query and anchor are set aside here, so that dots and slashes in them are not taken for
  // steps of the path. linkPath cannot be empty, as links that begin with "#" or "?" have returned
  // already.
  const std::size_t tail = std::min(link.find_first_of("?#"), link.size());
  const std::string_view linkPath = link.substr(0, tail);
  const std::string merged = linkPath.front() == '/'
                                 ? std::string(linkPath)
                                 : std::string(basePath.substr(0, basePath.rfind('/') + 1)) +
                                       std::string(linkPath);
  return std::string(origin) + withoutDotSteps(merged) + std::string(link.substr(tail));
}

const ProbeVerdict* ExternalVerdictCache::find(const std::string& url) const {
  const auto it = verdicts_.find(url);
  return it == verdicts_.end() ? nullptr : &it->second;
}

void ExternalVerdictCache::store(const std::string& url, const ProbeVerdict& verdict) {
  verdicts_[url] = verdict;
}

// True makes the caller the one who asks for url, and it must call settle afterwards, or await
// blocks until a stop. False means that a verdict is there or on its way: call await.
bool SharedVerdicts::claim(const std::string& url) {
  std::lock_guard lock(mutex_);
  if (cache_.find(url) || asking_.count(url)) return false;
  asking_.insert(url);
  return true;
}

void SharedVerdicts::settle(const std::string& url, const ProbeVerdict& verdict) {
  {
    std::lock_guard lock(mutex_);
    // An undecided outcome is not kept, but the claim is still released. Those waiting then get no
    // verdict, and the URL can be claimed again.
    if (verdict.kind != ProbeVerdict::Kind::Undecided) cache_.store(url, verdict);
    asking_.erase(url);
  }
  settled_.notify_all();
}

std::optional<ProbeVerdict> SharedVerdicts::await(const std::string& url, std::stop_token stop) {
  std::unique_lock lock(mutex_);
  settled_.wait(lock, stop, [&] { return asking_.count(url) == 0; });
  // Returned as a copy, since the cache may change as soon as the lock is gone.
  if (const ProbeVerdict* v = cache_.find(url)) return *v;
  return std::nullopt;
}

HttpProber::HttpProber() = default;

HttpProber::~HttpProber() {
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

// Sends one GET for each URL, at most maxParallel at a time, and returns the verdicts in the order
// of urls. onStart is called with the index just before a request is handed to curl. After a stop,
// URLs not finished keep their default verdict.
std::vector<ProbeVerdict> HttpProber::probe(const std::vector<std::string>& urls,
                                            const Options& options, std::stop_token stop,
                                            const std::function<void(std::size_t)>& onStart) {
  std::vector<ProbeVerdict> verdicts(urls.size());
  if (urls.empty()) return verdicts;
  // Made at the first use and kept for later calls, until the destructor frees it.
  if (!multi_) multi_ = platform::http::newMulti();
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

  // Takes result by value, since curl's message is no longer valid once the handle is removed. The
  // handle leaves the multi handle before it is freed, as curl requires.
  auto finish = [&](Transfer* t, CURLcode result) {
    verdicts[t->index] = verdictFor(*t, result);
    curl_multi_remove_handle(m, t->easy);
    curl_easy_cleanup(t->easy);
    t->easy = nullptr;
  };

  while (!pending.empty() || !active.empty()) {
    if (stop.stop_requested()) break;
    while (!pending.empty() && static_cast<int>(active.size()) < parallel) {
      // Held by pointer, because curl keeps the address of the Transfer and it must not move when
      // the pool grows.
      auto t = std::make_unique<Transfer>();
      t->index = pending.front();
      pending.pop_front();
      t->easy = platform::http::newRequest();
      if (!t->easy) {
        verdicts[t->index].kind = ProbeVerdict::Kind::Broken;
        verdicts[t->index].reason = "could not start the request";
        continue;
      }
      CURL* e = t->easy;
      curl_easy_setopt(e, CURLOPT_URL, urls[t->index].c_str());
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
      curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count()));
      // Without this the reply of a proxy to CONNECT would reach onHeader, and its 200 would be
      // taken for the status of the site.
      curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
      // Lets a reply without a status line through to onBody, where it is judged by its size.
      curl_easy_setopt(e, CURLOPT_HTTP09_ALLOWED, 1L);
      curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &onHeader);
      curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
      curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
      curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
      // Leads from curl's message of completion back to this Transfer.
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
    // Sleeps until a transfer has something to do, for a second at most. A stop that comes just
    // before the call is not lost, since a wakeup makes the next poll return at once.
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
