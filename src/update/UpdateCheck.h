#pragma once
// One update check: a GET of the version page on the update server, over
// HTTPS (certificate verified) unless the server setting says http://, and
// the reading of the reply. It runs on a thread of its own, with a stop
// token that ends it at once, and reports its one result to an observer.
// Over a dial-up connection a server that cannot be reached means the
// connection is not up yet: the check then waits for it, asking again
// every few seconds, until a reply comes or the check is stopped.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

namespace trimora {
class Settings;
}

namespace trimora::update {

enum class Outcome {
  Newer,             // the server offers a newer version (CheckResult::newer)
  Latest,            // the server's version is not newer than the program's
  NoInformation,     // the reply holds no entry for this program
  UnexpectedReply,   // the version page's tags are unbalanced
  Unreachable,       // the host could not be resolved or refused the connection
  TimedOut,          // no complete reply within the time allowed
  ConnectionClosed,  // the server closed the connection before the reply was complete
  ConnectionError,   // any other failure (errorCode, errorText)
  Stopped,           // the check was asked to stop
};

struct NewVersion {
  std::string version;  // display form, "5.14.0b2"
  std::string link;     // download page as sent, "" when none
  std::string changes;  // lines separated by LF, "" when none
};

struct CheckResult {
  Outcome outcome = Outcome::NoInformation;
  NewVersion newer;       // only for Newer
  int errorCode = 0;      // the transport's code of a failure
  std::string errorText;  // its description
};

struct CheckOptions {
  std::chrono::milliseconds connectTimeout{15000};
  std::chrono::milliseconds totalTimeout{30000};
  // How far apart the server is asked while the check waits for a dial-up
  // connection.
  std::chrono::milliseconds retryDelay{5000};
  std::size_t maxReplyBytes = 1 << 20;  // a larger reply is not a version page
};

struct CheckRequest {
  std::string server;       // "https://host[:port]", "http://..." or a bare host (https)
  std::string versionCode;  // the program's own VersionCode
  bool directConnect = true;  // off: a dial-up connection (the wait above)
  CheckOptions options;
  // The UpdateServer setting as stored, when it was no server address and
  // the default server is asked instead; "" otherwise.
  std::string unusableServer;
};

// The server a stored UpdateServer value names, as the check asks it:
// "host[:port][/path]" with "https://", "http://" or no scheme (https).
// Plain http is kept only for a server on this computer (localhost,
// 127.x.x.x, a test server); any other host is asked over https, so that
// no one on the way can forge a newer version and its download link.
// Nothing (nullopt) for anything else: another scheme, user information,
// a query, blanks or control bytes, an empty host, a port that is not
// 1 to 65535.
std::optional<std::string> serverAddress(std::string_view stored);

// A check as the settings ask for it: the server UpdateServer (its default
// when empty or no server address), DirectConnect, and the program's
// version text packed as its VersionCode.
CheckRequest requestFor(const Settings& settings, std::string_view versionText);

// The address asked for: the server with the version page's path.
std::string versionPageUrl(std::string_view server);

// Reads a complete reply body: the program's entry compared with its own code.
CheckResult resultOfReply(std::string_view body, std::string_view ownCode);

// Runs one check on the calling thread and returns its result. waiting is
// called once if the check begins to wait for a dial-up connection; during
// the wait every failure to get a reply is passed over.
CheckResult checkVersion(const CheckRequest& request, std::stop_token stop,
                         const std::function<void()>& waiting = {});

class UpdateObserver {
 public:
  virtual ~UpdateObserver() = default;
  // The check waits for a dial-up connection (on the check's thread).
  virtual void waitingForConnection() {}
  // Called once per check on the check's thread, Stopped included.
  virtual void finished(const CheckResult& result) = 0;
};

// The check as a job. Its destructor stops a running check and waits for it.
class UpdateCheck {
 public:
  UpdateCheck() = default;
  ~UpdateCheck();
  UpdateCheck(const UpdateCheck&) = delete;
  UpdateCheck& operator=(const UpdateCheck&) = delete;

  // Starts a check; false (nothing started) while one is running.
  bool start(CheckRequest request, UpdateObserver& observer);
  // Asks the running check to stop; it reports Stopped at once.
  void stop();
  bool running() const { return running_; }

 private:
  std::atomic<bool> running_{false};
  std::jthread thread_;
};

}  // namespace trimora::update
