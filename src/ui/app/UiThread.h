#pragma once
// Runs a piece of work on the UI thread and waits for its result: directly
// when called there, otherwise by a blocking queued call. The UI thread must
// keep its event loop running while a job waits here; it must never wait
// for a job (join) without pumping events.

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <utility>

namespace trimora::ui {

template <typename Result, typename Work>
Result onUiThread(Work&& work, Result fallback) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return fallback;
  if (QThread::currentThread() == app->thread()) return work();
  Result result = fallback;
  QMetaObject::invokeMethod(
      app, [&] { result = work(); }, Qt::BlockingQueuedConnection);
  return result;
}

}  // namespace trimora::ui
