#pragma once
// One running program per configuration. The program that holds the
// configuration's lock file (taken before it listens, kept for its whole
// life, let go by the system when it ends) is the one: it listens on a
// local socket for later launches. A later launch with the same
// configuration finds the lock held, hands the paths it was given (the
// desktop entry's %F) to the holder over the socket and ends; while the
// holder has not begun to listen yet, it tries again. The holder shows
// its main window and opens the paths as if they had been dropped on it.
// However two launches fall, one of them holds the lock: two programs
// never share one preferences file, and a socket file is only ever
// removed by the holder, when nothing answers on it.
//
// The socket lies in $XDG_RUNTIME_DIR (private to the user; else the
// temporary folder), is made accessible to the user only, and a peer whose
// user is not ours is refused. Its name is derived from the preferences
// folder, so two configurations (a test's and the user's) never meet. The
// lock file lies in the preferences folder.

#include <QObject>
#include <QString>

#include <chrono>
#include <string>
#include <vector>

#include "platform/FileLock.h"

class QLocalServer;

namespace trimora::ui {

// The socket and the lock file for the configuration kept in
// preferencesFolder.
QString instanceSocketPath(const QString& preferencesFolder);
std::string instanceLockPath(const std::string& preferencesFolder);

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  SingleInstance(QString socketPath, std::string lockPath, QObject* parent = nullptr);
  ~SingleInstance() override;

  enum class Start {
    First,       // this launch is the program: it holds the lock (and listens)
    HandedOver,  // the running program took the paths: this launch ends
    NotRunning,  // no program runs and this launch may not be the program
    NoAnswer,    // a program holds the lock but did not take the paths in time
  };
  // Becomes the program or hands paths (absolute; bytes as the system
  // names them; none: the running program is only to show itself) to the
  // one that is. mayBeFirst false: hand them over if a program runs, never
  // become it. wait bounds the whole hand-over.
  Start start(const std::vector<std::string>& paths, bool mayBeFirst = true,
              std::chrono::milliseconds wait = std::chrono::seconds(10));
  // Whether later launches reach this program.
  bool listening() const;
  // No later launch is taken any more (the program is ending): they wait
  // for the lock instead.
  void stopListening();

 signals:
  // A later launch's paths (empty: it only asked to be shown).
  void opened(const std::vector<std::string>& paths);

 private:
  enum class Handed { Taken, NobodyListens, NoAnswer };
  Handed handOver(const std::vector<std::string>& paths, std::chrono::milliseconds timeout);
  bool listen(bool replaceStale);
  void accept();

  QString path_;
  platform::FileLock lock_;
  QLocalServer* server_ = nullptr;
};

}  // namespace trimora::ui
