#pragma once
// "Image Viewer": an image of the web folder or its duplicate at its own
// size, in a window made to fit it (at least 500 × 350, no larger than the
// main screen allows). The main window's page view places, fills and shows
// it (showImage); its Close button stores its place, hides it and lets go
// of the picture. The user does not resize it.

#include <QWidget>

#include <string>

#include "ui/app/UiServices.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

#include "ui/app/ViewerEditing.h"

namespace trimora::ui {

class ImageWindow : public QWidget, public ViewerEditing {
  Q_OBJECT
 public:
  explicit ImageWindow(UiServices& services, QWidget* parent = nullptr);

  // Why an image was not shown: no file there (or none a viewer may read,
  // such as a named pipe), or a file that holds no picture it can read.
  struct Trouble {
    bool missing = false;
    QString why;
  };
  // Places the window from the stored place (none stored: centred on the
  // main screen the first time, where it was since then), reads the
  // picture and shows it at its size, with the label after "File:". False,
  // with the trouble, when the file is no readable picture: the window and
  // its label stay as they were (the label names what is shown).
  bool showImage(const std::string& path, const QString& label, Trouble* trouble);

  QScrollArea* ImageViewer = nullptr;
  QLabel* picture = nullptr;
  QLineEdit* ImageName = nullptr;
  QPushButton* HelpButton = nullptr;
  QPushButton* PushButton1 = nullptr;  // "Close"

  bool viewerHasFocus(const QWidget* focus) const override;
  void viewerEdit(const QString& item) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void PushButton1_Action();
  void HelpButton_Action();

  UiServices& services_;
  QWidget* strip_ = nullptr;
  bool placed_ = false;  // shown once: its place is its own since
};

}  // namespace trimora::ui
