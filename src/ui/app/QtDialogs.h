#pragma once
// The question and notice dialogs as Qt message boxes. Callable from the UI
// thread and from a job's thread (which then waits until the user has
// answered on the UI thread).

#include <QObject>
#include <QPointer>

#include "app/Dialogs.h"

class QWidget;

namespace trimora::ui {

class QtDialogs : public Dialogs {
 public:
  DialogButton show(const DialogRequest& request) override;

  // The window the boxes are centred on; none: centred on the screen.
  void setParentWindow(QWidget* window) { parent_ = window; }

 private:
  DialogButton showNow(const DialogRequest& request);
  QWidget* parent_ = nullptr;
  // The window the box just answered opened over, until the event loop
  // runs again: what follows from the answer (a notice after a question)
  // belongs to the same window, wherever the window manager has put the
  // keyboard meanwhile.
  QPointer<QWidget> asker_;
  QObject forgetting_;  // the context of forgetting it
};

}  // namespace trimora::ui
