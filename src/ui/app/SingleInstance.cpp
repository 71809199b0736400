#include "ui/app/SingleInstance.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QList>
#include <QLocalSocket>

#include <algorithm>
#include <thread>

#include "platform/Files.h"

namespace trimora::ui {

namespace {
// A launch hands over little; more than this is no launch of ours.
constexpr qint64 kMaxMessage = 4 * 1024 * 1024;
constexpr char kAck = 'k';

bool peerIsOurUser(QLocalSocket* socket) {
  struct ucred cred {};
  socklen_t size = sizeof cred;
  const int fd = static_cast<int>(socket->socketDescriptor());
  return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 &&
         cred.uid == ::getuid();
}
}  // namespace

QString instanceSocketPath(const QString& preferencesFolder) {
  QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (dir.isEmpty() || !QDir::isAbsolutePath(dir)) dir = QDir::tempPath();
  const QByteArray id =
      QCryptographicHash::hash(preferencesFolder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
  return QDir(dir).filePath(QStringLiteral("trimora-%1-%2.socket").arg(::getuid()).arg(QString::fromLatin1(id)));
}

std::string instanceLockPath(const std::string& preferencesFolder) {
  return platform::joinPath(preferencesFolder, ".trimora.lock");
}

SingleInstance::SingleInstance(QString socketPath, std::string lockPath, QObject* parent)
    : QObject(parent), path_(std::move(socketPath)), lock_(std::move(lockPath)) {}

SingleInstance::~SingleInstance() {
  // The socket goes before the lock: a launch that takes the lock next
  // listens on a path that no longer holds this program's socket.
  stopListening();
}

SingleInstance::Start SingleInstance::start(const std::vector<std::string>& paths, bool mayBeFirst,
                                            std::chrono::milliseconds wait) {
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + wait;
  auto left = [&] {
    return std::max(milliseconds(1), duration_cast<milliseconds>(deadline - steady_clock::now()));
  };
  for (;;) {
    const platform::FileLock::Attempt attempt = lock_.tryLock();
    if (attempt == platform::FileLock::Attempt::HeldElsewhere) {
      switch (handOver(paths, left())) {
        case Handed::Taken: return Start::HandedOver;
        case Handed::NoAnswer: return Start::NoAnswer;
        case Handed::NobodyListens: break;
      }
      // It has not begun to listen yet, or it is ending and lets the lock
      // go soon.
      if (steady_clock::now() >= deadline) return Start::NoAnswer;
      std::this_thread::sleep_for(milliseconds(20));
      continue;
    }
    // The lock is ours, or no lock can be had here (the preferences folder
    // cannot be written): a program that answers on the socket all the
    // same (one of a version that kept no lock) takes the paths.
    switch (handOver(paths, std::min(left(), milliseconds(3000)))) {
      case Handed::Taken: return Start::HandedOver;
      case Handed::NoAnswer: return Start::NoAnswer;
      case Handed::NobodyListens: break;
    }
    if (!mayBeFirst) return Start::NotRunning;
    // Without the lock a socket there may be a live program's that did not
    // answer in time: it stays.
    listen(attempt == platform::FileLock::Attempt::Taken);
    return Start::First;
  }
}

SingleInstance::Handed SingleInstance::handOver(const std::vector<std::string>& paths,
                                                std::chrono::milliseconds timeout) {
  const int ms = static_cast<int>(timeout.count());
  QLocalSocket socket;
  socket.connectToServer(path_);
  if (!socket.waitForConnected(ms)) {
    return socket.error() == QLocalSocket::SocketTimeoutError ? Handed::NoAnswer
                                                               : Handed::NobodyListens;
  }
  // Bytes, not text: a name that is not UTF-8 arrives as it is.
  QList<QByteArray> names;
  for (const std::string& p : paths) names << QByteArray::fromStdString(p);
  QByteArray message;
  QDataStream out(&message, QIODevice::WriteOnly);
  out << names;
  QByteArray framed;
  QDataStream frame(&framed, QIODevice::WriteOnly);
  frame << message;
  socket.write(framed);
  // The running program says it has them. One that closes the connection
  // without a word is ending: it took nothing.
  while (socket.bytesAvailable() < 1) {
    if (socket.waitForReadyRead(ms)) continue;
    return socket.error() == QLocalSocket::SocketTimeoutError ? Handed::NoAnswer
                                                               : Handed::NobodyListens;
  }
  return socket.read(1) == QByteArray(1, kAck) ? Handed::Taken : Handed::NobodyListens;
}

bool SingleInstance::listen(bool replaceStale) {
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // Only the lock's holder may take a socket file for one that ended
  // without removing it: nothing answered on it just now, and no other
  // program can be listening there.
  if (!server_->listen(path_) && !(replaceStale && QLocalServer::removeServer(path_) &&
                                   server_->listen(path_))) {
    delete server_;
    server_ = nullptr;
    return false;
  }
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
  return true;
}

bool SingleInstance::listening() const { return server_ && server_->isListening(); }

void SingleInstance::stopListening() {
  delete server_;
  server_ = nullptr;
}

void SingleInstance::accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsOurUser(socket)) {
      socket->abort();
      continue;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (socket->bytesAvailable() > kMaxMessage) {
        socket->abort();
        return;
      }
      QDataStream in(socket);
      in.startTransaction();
      QByteArray message;
      in >> message;
      if (!in.commitTransaction()) return;  // not all there yet
      QList<QByteArray> names;
      QDataStream read(message);
      read >> names;
      std::vector<std::string> paths;
      for (const QByteArray& name : names) paths.push_back(name.toStdString());
      socket->write(QByteArray(1, kAck));
      socket->flush();
      emit opened(paths);
    });
  }
}

}  // namespace trimora::ui
