#pragma once
// What the page viewer and the image viewer share: the strip below the
// view ("File:", the read-only path field on its grey ground, Help and
// Close) and the question that ends the program from their Help buttons.

class QLineEdit;
class QPushButton;
class QWidget;

namespace trimora::ui {

class Actions;

struct ViewerStrip {
  QWidget* strip = nullptr;
  QLineEdit* path = nullptr;
  QPushButton* help = nullptr;
  QPushButton* close = nullptr;
};
// pathName: the object name of the path field ("PathName", "ImageName").
// `parent` is the viewer window, whose controls are made before the strip.
ViewerStrip makeViewerStrip(QWidget* parent, const char* pathName);

// Quits the program the way its Quit menu item does.
void quitProgram(Actions& actions);

}  // namespace trimora::ui
