/*
 * Builds the row of controls under a viewer's page or picture and hands back pointers to its
 * parts. Qt's parent links own them; placing the strip and connecting its buttons is left to the
 * caller.
 */
#include "ui/editor/ViewerStrip.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include "ui/app/Actions.h"
#include "ui/app/Fonts.h"
#include "ui/app/Keyboard.h"

namespace trimora::ui {

ViewerStrip makeViewerStrip(QWidget* parent, const char* pathName) {
  ViewerStrip s;
  s.strip = new QWidget(parent);
  auto* label = new QLabel("File:", s.strip);
  label->setObjectName("StaticText1");
  s.path = new QLineEdit(s.strip);
  s.path->setObjectName(pathName);
  s.path->setAccessibleName("File:");
  s.path->setReadOnly(true);
  // Tab passes the field by, but a click still gives it the focus, so its text can be selected and
  // copied.
  s.path->setFocusPolicy(Qt::ClickFocus);
  s.path->setCursor(Qt::ArrowCursor);
  setReadOnlyLook(s.path);
  label->setBuddy(s.path);
  s.help = new QPushButton("Help", s.strip);
  s.help->setObjectName("HelpButton");
  s.close = new QPushButton("Close", s.strip);
  s.close->setObjectName("PushButton1");
  s.close->setDefault(true);
  auto* row = new QHBoxLayout(s.strip);
  row->setContentsMargins(12, 8, 12, 8);
  row->addWidget(label);
  row->addWidget(s.path, 1);
  row->addSpacing(8);
  row->addWidget(s.help);
  row->addWidget(s.close);
  // Return presses Close wherever the page or picture does not take it;
  // the keyboard starts on Close.
  keyboardWalk(parent);
  returnPresses(parent, s.close);
  return s;
}

// Goes through the menu action, so a disabled or absent "FileQuit" leaves the program running.
void quitProgram(Actions& actions) {
  if (QAction* quit = actions.action("FileQuit")) quit->trigger();
}

}  // namespace trimora::ui
