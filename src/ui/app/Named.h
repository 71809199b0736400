#pragma once
// Controls carry the names the windows and their tests find them by.

#include <QString>

namespace trimora::ui {

template <typename Widget>
Widget* named(Widget* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

}  // namespace trimora::ui
