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

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), path_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::handOver(const std::vector<std::string>& paths, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(path_);
  if (!socket.waitForConnected(timeoutMs)) return false;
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
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  // The running program says it has them.
  while (socket.bytesAvailable() < 1)
    if (!socket.waitForReadyRead(timeoutMs)) return false;
  return socket.read(1) == QByteArray(1, kAck);
}

bool SingleInstance::listen() {
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(path_)) {
    // Nobody answered handOver: what is there is left from an ended run.
    QLocalServer::removeServer(path_);
    if (!server_->listen(path_)) return false;
  }
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
  return true;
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
