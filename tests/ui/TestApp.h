#pragma once
// The one QApplication of the Qt tests, made on first use (offscreen unless
// the environment chooses a platform).

#include <QApplication>
#include <QByteArray>

namespace trimora::ui {

inline QApplication& testApp() {
  static int argc = 1;
  static char name[] = "ui_tests";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

}  // namespace trimora::ui
