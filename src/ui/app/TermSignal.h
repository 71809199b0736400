#pragma once
// SIGTERM (the desktop's logout, a `kill`) as an event of the UI thread:
// the signal handler only writes one byte into a pipe, and the UI thread
// reads it and emits received(), where the program quits as its Quit
// command does, the preferences file written. One TermSignal at a time.

#include <QObject>

class QSocketNotifier;

namespace trimora::ui {

class TermSignal : public QObject {
  Q_OBJECT
 public:
  explicit TermSignal(QObject* parent = nullptr);
  ~TermSignal() override;

  // False when the pipe or the handler could not be set up (the program
  // then ends on SIGTERM as any program does).
  bool installed() const { return installed_; }

 signals:
  void received();

 private:
  QSocketNotifier* notifier_ = nullptr;
  bool installed_ = false;
};

}  // namespace trimora::ui
