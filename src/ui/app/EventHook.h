#pragma once
// A handler for the events of one widget, without a subclass: `handle`
// sees each event first and returns true to keep it from the widget. The
// hook lives as long as the widget.

#include <QEvent>
#include <QObject>

#include <functional>
#include <utility>

namespace trimora::ui {

class EventHook : public QObject {
 public:
  EventHook(QObject* watched, std::function<bool(QEvent*)> handle)
      : QObject(watched), handle_(std::move(handle)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override { return handle_(event); }

 private:
  std::function<bool(QEvent*)> handle_;
};

}  // namespace trimora::ui
