// The main window's help tags, as tooltips computed at the moment they
// are to show, from the state of that moment; none while the box "Enable
// Help Tags" is unchecked. The filter sees the tooltip request of a
// disabled control too, whose tag explains why it is disabled.

#include <QCheckBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QToolTip>

#include "ui/app/ElidedLabel.h"
#include "ui/main/MainWindow.h"

namespace trimora::ui {

void MainWindow::installHelpTags() {
  for (QWidget* w : {static_cast<QWidget*>(c_.SmartHandlingOn), static_cast<QWidget*>(c_.SmartModeDisplay),
                     static_cast<QWidget*>(c_.SinceButton), static_cast<QWidget*>(c_.doRecursive),
                     static_cast<QWidget*>(c_.CurrentWebFolderMenu),
                     static_cast<QWidget*>(c_.SameAgainButton), static_cast<QWidget*>(c_.Triangle),
                     static_cast<QWidget*>(c_.HelpWindowInfo),
                     static_cast<QWidget*>(c_.OutputPathString)})
    w->installEventFilter(this);
}

HelpTagState MainWindow::helpTagState() const {
  HelpTagState s;
  s.helpTagsOn = c_.HelpWindowInfo->isChecked();
  s.fileScope = c_.SelectAFile->isChecked();
  s.smartHandlingEnabled = c_.SmartHandlingOn->isEnabled();
  s.smartModeDisplayEnabled = c_.SmartModeDisplay->isEnabled();
  s.smartModeText = c_.SmartModeDisplay->text().toStdString();
  s.doRecursiveEnabled = c_.doRecursive->isEnabled();
  s.sameAgainEnabled = c_.SameAgainButton->isEnabled();
  s.webFolderRows = c_.CurrentWebFolderMenu->count();
  s.noTriangleTag = state_.noTriangleTag;
  return s;
}

QString MainWindow::helpTag(const QWidget* control) const {
  if (!control) return {};
  return QString::fromStdString(mainWindowHelpTag(control->objectName().toStdString(), helpTagState()));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* w = static_cast<QWidget*>(watched);
    const QString tag = helpTag(w);
    if (tag.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tag, w);
    }
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace trimora::ui
