#pragma once
// HTTP test of external links. Each URL gets one GET; redirects are not
// followed (the first reply decides) and the transfer is cut as soon as the
// status line has arrived, so no body is read. Several URLs are requested
// at once through one libcurl multi handle driven from the calling thread;
// a stop request ends every pending transfer at once.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "text/LinkPaths.h"

namespace trimora::links {

struct ProbeVerdict {
  enum class Kind { Fine, Broken, Undecided };
  Kind kind = Kind::Undecided;  // Undecided: given up because of a stop request
  long status = 0;              // HTTP status, 0 when none arrived
  std::string reason;           // why it is broken ("404", "timeout", the transport error)
};

// Broken: status 404 or 410, no reply within the deadline, or a transport
// failure (unresolvable host, refused or lost connection, TLS failure).
// Every other status is fine, and so is a reply without a status line that
// delivered more than 100 bytes.
class HttpProber {
 public:
  struct Options {
    std::chrono::milliseconds timeout{30000};  // one deadline per request
    int maxParallel = 8;  // requests in flight at once
  };

  HttpProber();
  ~HttpProber();
  HttpProber(const HttpProber&) = delete;
  HttpProber& operator=(const HttpProber&) = delete;

  // Requests every URL; onStart(i) runs on this thread when request i is
  // sent. The result holds one verdict per URL, in the order given.
  std::vector<ProbeVerdict> probe(const std::vector<std::string>& urls, const Options& options,
                                  std::stop_token stop,
                                  const std::function<void(std::size_t)>& onStart = {});

  std::size_t requestsSent() const { return sent_; }

 private:
  void* multi_ = nullptr;  // CURLM*, kept for the run so connections are reused
  std::size_t sent_ = 0;
};

// Verdicts of the run, so that each distinct URL is requested once.
class ExternalVerdictCache {
 public:
  const ProbeVerdict* find(const std::string& url) const;
  void store(const std::string& url, const ProbeVerdict& verdict);
  std::size_t size() const { return verdicts_.size(); }

 private:
  std::map<std::string, ProbeVerdict, std::less<>> verdicts_;
};

// The verdicts of a run shared by pages checked side by side: a URL is
// asked by the first page that needs it, and another page that needs it
// meanwhile waits for that answer.
class SharedVerdicts {
 public:
  // True when the caller is to ask url: no verdict is known and no other
  // page asks it now.
  bool claim(const std::string& url);
  // The answer to a claimed url; an Undecided one is not kept.
  void settle(const std::string& url, const ProbeVerdict& verdict);
  // The verdict of url once no page asks it any more (or the stop was
  // requested); nullopt when none is known.
  std::optional<ProbeVerdict> await(const std::string& url, std::stop_token stop);

 private:
  std::mutex mutex_;
  std::condition_variable_any settled_;
  ExternalVerdictCache cache_;
  std::set<std::string, std::less<>> asking_;
};

// The host an http(s) URL names, in small letters, without user, port or
// brackets ("http://me@[::1]:8080/p" gives "::1"); "" when it names none.
std::string hostOf(std::string_view url);

// The addresses a host name has, as text ("10.0.0.7", "fe80::1"); none when
// it cannot be resolved.
using HostResolver = std::function<std::vector<std::string>(const std::string& host)>;
HostResolver systemResolver();

// Whether host is on this computer or on a private network: "localhost"
// and the names below it, an address of this computer (loopback) or of a
// private network (10/8, 172.16/12, 192.168/16, link-local 169.254/16 and
// fe80::/10, unique local fc00::/7), or a name all of whose addresses are
// such (resolved with resolve).
bool isLocalOrPrivateHost(const std::string& host, const HostResolver& resolve);

// The test of the outside, made once per run before the first request to a
// host beyond this computer and the private networks, and shared by the
// pages checked side by side: a run whose external links all stay at home
// (an intranet, a server on this computer) never makes it, and one whose
// test failed still asks the links that stay at home.
//
// No lock is held while a name is resolved or the outside is tested: a
// stop ends every wait of allows() at once, whatever the resolver or the
// test does meanwhile.
class OutsideGate {
 public:
  // test: true when the outside can be reached; it runs once, on the thread
  // of the first page that needs it, and pages that need its answer
  // meanwhile wait for it. A test that ends because of a stop decides
  // nothing.
  explicit OutsideGate(std::function<bool()> test, HostResolver resolve = systemResolver());
  // For each of urls, whether it may be asked: one that stays at home
  // always, one beyond once the test has passed, never once it has failed.
  // Once stop is requested, what is not decided yet is not asked.
  std::vector<bool> allows(const std::vector<std::string>& urls, std::stop_token stop = {});
  bool tested() const;
  bool failed() const;

 private:
  enum class State { Untested, Testing, Passed, Failed };
  // Learns of each url's host whether it stays at home; false when stop
  // came first.
  bool learnHosts(const std::vector<std::string>& urls, std::stop_token stop);
  // Names resolved side by side: the wait for a page's hosts is about one
  // lookup's, also when each takes a name server's time-out.
  static constexpr std::size_t kLookupsAtOnce = 16;
  // Passed or Failed, after the test if none was made; nothing when stop
  // came first.
  std::optional<State> outcome(std::stop_token stop);

  std::function<bool()> test_;
  HostResolver resolve_;
  mutable std::mutex mutex_;
  std::condition_variable_any decided_;
  State state_ = State::Untested;
  std::map<std::string, bool, std::less<>> atHome_;  // by host
};

// resolve(host) of each host, on up to atOnce threads of their own side by
// side, waited for until all have returned or stop is requested: then the
// hosts not answered yet have nothing, and a resolver that hangs holds up
// only its own thread, which ends by itself whenever the resolver returns.
std::vector<std::optional<std::vector<std::string>>> resolveEachUnlessStopped(
    const HostResolver& resolve, const std::vector<std::string>& hosts, std::stop_token stop,
    std::size_t atOnce);

// The URL that a link of a page whose base is the http(s) URL base leads
// to, as a browser resolves it: "" and "#x" lead to the base itself, "?q"
// to its path, "/p" to its host, "p" to its folder; "." and ".." steps
// vanish, and a ".." at the root stays there.
std::string resolveAgainst(std::string_view base, std::string_view link);


}  // namespace trimora::links
