#pragma once
// One running program per configuration. The program that holds the
// configuration's lock file (taken before it listens, kept for its whole
// life, let go by the system when it ends) is the one: it listens on a
// local socket for later launches and leaves a note in the lock file that
// says where (or that it could not listen). A later launch with the same
// configuration finds the lock held, reads the note, hands the paths it
// was given (the desktop entry's %F) to the holder over the socket and
// ends; while the holder has not said where it listens yet, it tries
// again; one that cannot be reached is said at once, never waited for. The
// holder shows its main window and opens the paths as if they had been
// dropped on it. However two launches fall, one of them holds the lock:
// two programs never share one preferences file.
//
// The socket lies in a folder only this user can reach
// (platform::ownPrivateFolder: $XDG_RUNTIME_DIR, else the cache folder;
// never a folder others may write into, such as /tmp), and both ends ask
// whose the other is: a launch hands nothing to another user's program,
// and the program takes nothing from another user. The lock holder never
// hands over, to itself or to whatever else lies at the socket's place:
// it removes what is there and listens. The lock file lies in the
// preferences folder; where none can be made there (a folder that cannot
// be written), in the private folder; where none can be made at all, the
// socket alone decides: a launch asks it first and listens only where
// nothing answers.

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileLock.h"

class QLocalServer;

namespace trimora::ui {

// Where a configuration's program keeps its lock and its socket.
struct InstancePlaces {
  // The lock files to try, in order: the first that can be opened is the lock.
  std::vector<std::string> locks;
  QString socket;         // "" when there is no private folder for it
  std::string noSocket;   // why there is none
};
// The places for the configuration kept in preferencesFolder, with the
// socket and the lock of last resort in privateFolder ("" for none: why
// says why).
InstancePlaces instancePlaces(const std::string& preferencesFolder, const std::string& privateFolder,
                              const std::string& why = {});

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstance(InstancePlaces places, QObject* parent = nullptr);
  ~SingleInstance() override;

  enum class Start {
    First,        // this launch is the program: it holds the lock (and listens, see listenError)
    HandedOver,   // the running program took the paths: this launch ends
    NotRunning,   // no program runs and this launch may not be the program
    NoAnswer,     // a program holds the lock but did not take the paths in time
    Unreachable,  // a program runs that cannot be reached: nothing was handed over
    Refused,      // another user's program answered: nothing was handed over
    Unsure,       // neither a lock nor a socket can be had: whether a program runs is unknown
  };
  // Becomes the program or hands paths (absolute; bytes as the system
  // names them; none: the running program is only to show itself) to the
  // one that is. mayBeFirst false: hand them over if a program runs, never
  // become it. wait bounds the whole hand-over.
  Start start(const std::vector<std::string>& paths, bool mayBeFirst = true,
              std::chrono::milliseconds wait = std::chrono::seconds(10));
  // What the start met on its way that the user should hear of (a lock
  // that had to be kept elsewhere, a failed listen...), one sentence each.
  const std::vector<std::string>& remarks() const { return remarks_; }
  // Whether later launches reach this program; when not, why ("" while
  // they do, or before start).
  bool listening() const;
  const std::string& listenError() const { return listenError_; }
  // No later launch is taken any more (the program is ending): they wait
  // for the lock instead.
  void stopListening();

 signals:
  // A later launch's paths (empty: it only asked to be shown).
  void opened(const std::vector<std::string>& paths);

 private:
  enum class Handed { Taken, NobodyListens, NoAnswer, NotOurs };
  Handed handOver(const QString& socket, const std::vector<std::string>& paths,
                  std::chrono::milliseconds timeout);
  // How the launch ends once paths were handed to the program at socket;
  // nothing when nobody listens there (yet).
  std::optional<Start> endAfterHandOver(const QString& socket, const std::vector<std::string>& paths,
                                        std::chrono::milliseconds timeout);
  // The first lock that can be opened, tried; nullptr when none can.
  platform::FileLock* lock(platform::FileLock::Attempt& attempt);
  Start withoutLock(const std::vector<std::string>& paths, bool mayBeFirst);
  Start notRunning();
  // Listens on the socket: replace lets it take the place of what lies
  // there (only the lock's holder may).
  bool listen(bool replace);
  void accept();

  InstancePlaces places_;
  std::vector<std::unique_ptr<platform::FileLock>> locks_;
  std::vector<std::string> remarks_;
  std::string listenError_;
  QLocalServer* server_ = nullptr;
};

}  // namespace trimora::ui
