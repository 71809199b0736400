#include "ui/app/SingleInstance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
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
// The holder's note in the lock file, one line: where it listens, or why
// it cannot be reached. A note without its line end is still being written.
constexpr std::string_view kListensAt = "socket ";
constexpr std::string_view kUnreachable = "unreachable ";

bool peerIsOurUser(const QLocalSocket& socket) {
  struct ucred cred {};
  socklen_t size = sizeof cred;
  const int fd = static_cast<int>(socket.socketDescriptor());
  return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 &&
         cred.uid == ::geteuid();
}

std::string str(const QString& s) { return s.toLocal8Bit().toStdString(); }
}  // namespace

InstancePlaces instancePlaces(const std::string& preferencesFolder, const std::string& privateFolder,
                              const std::string& why) {
  InstancePlaces places;
  places.locks.push_back(platform::joinPath(preferencesFolder, ".trimora.lock"));
  if (privateFolder.empty()) {
    places.noSocket = why.empty() ? "no folder of this user's own can be had" : why;
    return places;
  }
  // Named by the preferences folder: two configurations (a test's and the
  // user's) never meet, though they share the private folder.
  const std::string id = QCryptographicHash::hash(QByteArray::fromStdString(preferencesFolder),
                                                  QCryptographicHash::Sha256)
                             .toHex()
                             .left(16)
                             .toStdString();
  places.locks.push_back(platform::joinPath(privateFolder, "trimora-" + id + ".lock"));
  places.socket = QString::fromLocal8Bit(platform::joinPath(privateFolder, "trimora-" + id + ".socket"));
  return places;
}

SingleInstance::SingleInstance(InstancePlaces places, QObject* parent)
    : QObject(parent), places_(std::move(places)) {}

SingleInstance::~SingleInstance() {
  // The socket goes before the lock: a launch that takes the lock next
  // listens on a path that no longer holds this program's socket.
  stopListening();
}

namespace {
void remark(std::vector<std::string>& remarks, std::string text) {
  if (std::find(remarks.begin(), remarks.end(), text) == remarks.end()) remarks.push_back(std::move(text));
}
}  // namespace

platform::FileLock* SingleInstance::lock(platform::FileLock::Attempt& attempt) {
  std::string failures;
  for (std::size_t i = 0; i < places_.locks.size(); ++i) {
    if (locks_.size() <= i) locks_.push_back(std::make_unique<platform::FileLock>(places_.locks[i]));
    platform::FileLock& lock = *locks_[i];
    attempt = lock.tryLock();
    if (attempt != platform::FileLock::Attempt::Failed) {
      if (i > 0)
        remark(remarks_, "No lock file can be made (" + failures + "): the lock is kept in " +
                             lock.path() + " instead.");
      return &lock;
    }
    if (!failures.empty()) failures += "; ";
    failures += lock.path() + ": " + lock.error();
  }
  remark(remarks_, "No lock file can be made (" + failures + ").");
  return nullptr;
}

SingleInstance::Start SingleInstance::start(const std::vector<std::string>& paths, bool mayBeFirst,
                                            std::chrono::milliseconds wait) {
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + wait;
  auto left = [&] {
    return std::max(milliseconds(1), duration_cast<milliseconds>(deadline - steady_clock::now()));
  };
  for (;;) {
    platform::FileLock::Attempt attempt{};
    platform::FileLock* held = lock(attempt);
    if (!held) return withoutLock(paths, mayBeFirst);
    if (attempt == platform::FileLock::Attempt::Taken) {
      // No program runs on this configuration: whatever lies at the
      // socket's place is a program's that ended.
      if (!mayBeFirst) return notRunning();
      if (listen(true)) {
        (void)held->setNote(std::string(kListensAt) + str(places_.socket) + "\n");
      } else {
        remark(remarks_, "Later starts of Trimora cannot reach this one: " + listenError_ + ".");
        (void)held->setNote(std::string(kUnreachable) + listenError_ + "\n");
      }
      return Start::First;
    }

    // Held by the running program: its note says where it listens.
    const std::string note = held->note();
    QString socket = places_.socket;  // no note yet: it is starting, and listens there
    if (!note.empty() && note.back() == '\n') {
      const std::string_view said = std::string_view(note).substr(0, note.size() - 1);
      if (said.starts_with(kUnreachable)) {
        remark(remarks_, "Trimora is running already but cannot be reached (" +
                             std::string(said.substr(kUnreachable.size())) +
                             "): quit it and start Trimora again.");
        return Start::Unreachable;
      }
      if (said.starts_with(kListensAt))
        socket = QString::fromLocal8Bit(said.substr(kListensAt.size()).data(),
                                        static_cast<qsizetype>(said.size() - kListensAt.size()));
    }
    if (!socket.isEmpty())
      if (const std::optional<Start> ended = endAfterHandOver(socket, paths, left())) return *ended;
    // It has not begun to listen yet, or it is ending and lets the lock
    // go soon.
    if (steady_clock::now() >= deadline) return Start::NoAnswer;
    std::this_thread::sleep_for(milliseconds(20));
  }
}

SingleInstance::Start SingleInstance::notRunning() {
  // Where the lock had to be kept is nothing to say to a launch that
  // neither runs nor hands over.
  remarks_.clear();
  return Start::NotRunning;
}

SingleInstance::Start SingleInstance::withoutLock(const std::vector<std::string>& paths, bool mayBeFirst) {
  if (places_.socket.isEmpty()) {
    remark(remarks_, "Trimora cannot make sure that it runs only once: " + places_.noSocket + ".");
    return Start::Unsure;
  }
  // The socket is the lock: a program that answers takes the paths, and a
  // bind never takes the place of what lies there.
  constexpr int kTries = 3;
  for (int i = 0; i < kTries; ++i) {
    if (const std::optional<Start> ended =
            endAfterHandOver(places_.socket, paths, std::chrono::milliseconds(3000)))
      return *ended;
    if (!mayBeFirst) return notRunning();
    // A launch of this same moment that listens now answers the next
    // try; what still answers nothing after the last is a socket left by a
    // program that ended.
    if (listen(i == kTries - 1)) return Start::First;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Listening without a lock is the only way to be the one program.
  remark(remarks_, "Trimora cannot make sure that it runs only once: " + listenError_ + ".");
  return Start::Unsure;
}

SingleInstance::Handed SingleInstance::handOver(const QString& path, const std::vector<std::string>& paths,
                                                std::chrono::milliseconds timeout) {
  const int ms = static_cast<int>(timeout.count());
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(ms)) {
    return socket.error() == QLocalSocket::SocketTimeoutError ? Handed::NoAnswer
                                                               : Handed::NobodyListens;
  }
  // Nothing goes to another user's program.
  if (!peerIsOurUser(socket)) {
    socket.abort();
    return Handed::NotOurs;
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

std::optional<SingleInstance::Start> SingleInstance::endAfterHandOver(
    const QString& socket, const std::vector<std::string>& paths, std::chrono::milliseconds timeout) {
  switch (handOver(socket, paths, timeout)) {
    case Handed::Taken: return Start::HandedOver;
    case Handed::NoAnswer: return Start::NoAnswer;
    case Handed::NotOurs:
      remark(remarks_, "The program that answers on " + str(socket) +
                           " is another user's: nothing was handed to it.");
      return Start::Refused;
    case Handed::NobodyListens: break;
  }
  return std::nullopt;
}

bool SingleInstance::listen(bool replace) {
  listenError_.clear();
  if (places_.socket.isEmpty()) {
    listenError_ = places_.noSocket;
    return false;
  }
  auto* server = new QLocalServer(this);
  // No socket options: those make the socket elsewhere and move it over
  // whatever lies at its place. The folder is this user's alone; the
  // socket is made the user's alone too once it is there.
  if (replace) QLocalServer::removeServer(places_.socket);
  if (!server->listen(places_.socket)) {
    listenError_ = str(places_.socket) + ": " + str(server->errorString());
    delete server;
    return false;
  }
  (void)::chmod(QFile::encodeName(places_.socket).constData(), 0600);
  server_ = server;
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
    if (!peerIsOurUser(*socket)) {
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
