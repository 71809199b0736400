/*
 * Turns SIGTERM into a Qt signal: onTerm writes one byte into a socket pair, and a QSocketNotifier
 * on the other end drains it and emits received() from the event loop. The pair is global because
 * a signal handler gets no object to work on.
 */
#include "ui/app/TermSignal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace trimora::ui {

namespace {

int g_pipe[2] = {-1, -1};  // [0] read by the UI thread, [1] written by the handler
struct sigaction g_previous {};

// The signal can land between a failed call and the code that reads its errno, so write() must not
// change it.
void onTerm(int) {
  const int saved = errno;
  const char byte = 1;
  // A full pipe means a quit is on its way already.
  [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

TermSignal::TermSignal(QObject* parent) : QObject(parent) {
  if (g_pipe[0] >= 0) return;  // another one is installed
  // Non-blocking, so a full buffer cannot stall the handler and the drain loop ends once the pair
  // is empty.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) {
    g_pipe[0] = g_pipe[1] = -1;
    return;
  }
  struct sigaction term {};
  term.sa_handler = onTerm;
  sigemptyset(&term.sa_mask);
  term.sa_flags = SA_RESTART;
  if (::sigaction(SIGTERM, &term, &g_previous) != 0) {
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
    return;
  }
  installed_ = true;
  notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    emit received();
  });
}

TermSignal::~TermSignal() {
  // An instance that never installed must leave another's pair and handler alone.
  if (!installed_) return;
  ::sigaction(SIGTERM, &g_previous, nullptr);
  delete notifier_;
  ::close(g_pipe[0]);
  ::close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

}  // namespace trimora::ui
