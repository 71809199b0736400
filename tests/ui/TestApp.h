#pragma once
// The one QApplication of the Qt tests, made on first use (offscreen unless
// the environment chooses a platform). It is never destroyed: at exit the
// input devices that Qt Test makes would be torn down after Qt's own data.

#include <QApplication>
#include <QByteArray>

namespace trimora::ui {

inline QApplication& testApp() {
  static int argc = 1;
  static char name[] = "ui_tests";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace trimora::ui
