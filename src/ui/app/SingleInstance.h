#pragma once
// One running program per configuration: the first launch listens on a
// local socket that only its user can reach; a later launch with the same
// configuration hands the paths it was given (the desktop entry's %F) to
// the running one and ends, and the running one shows its main window and
// opens them as if they had been dropped on it.
//
// The socket lies in $XDG_RUNTIME_DIR (private to the user; else the
// temporary folder), is made accessible to the user only, and a peer whose
// user is not ours is refused. Its name is derived from the preferences
// folder, so two configurations (a test's and the user's) never meet.

#include <QObject>
#include <QString>

#include <string>
#include <vector>

class QLocalServer;

namespace trimora::ui {

// The socket for the configuration kept in preferencesFolder.
QString instanceSocketPath(const QString& preferencesFolder);

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Hands the paths (absolute; bytes as the system names them) to a
  // running instance; true when it took them, so this launch ends. False
  // when none runs.
  bool handOver(const std::vector<std::string>& paths, int timeoutMs = 3000);
  // Listens for later launches; a socket left by a program that ended
  // without removing it is replaced. False when listening failed.
  bool listen();

 signals:
  // A later launch's paths (empty: it only asked to be shown).
  void opened(const std::vector<std::string>& paths);

 private:
  void accept();

  QString path_;
  QLocalServer* server_ = nullptr;
};

}  // namespace trimora::ui
