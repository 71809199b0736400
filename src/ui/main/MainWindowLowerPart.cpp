// Hiding and showing the controls below the log area, so that the code
// field can reach the bottom of the window; the disclosure triangle that
// does it; the basic and advanced scope controls; the code field's text.

#include <QCheckBox>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "app/MainPrefs.h"
#include "ui/app/QtText.h"
#include "ui/main/MainWindow.h"

namespace trimora::ui {

void MainWindow::HideControls() { c_.lowerArea->hide(); }

void MainWindow::ShowControls() {
  // The lower part's controls keep their own visibility while it is
  // hidden: "of" stays hidden until a job shows a total, Recursive stays
  // hidden while the advanced settings are.
  c_.lowerArea->show();
  const bool since = c_.SmartHandlingOn->isChecked() && services_.settings.getBool("DateDefined");
  c_.SinceButton->setVisible(since);
  if (since && !controlsLocked()) c_.SinceButton->setEnabled(true);
}

bool MainWindow::lowerPartHidden() const { return c_.lowerArea->isHidden(); }

void MainWindow::setAdvancedControls(bool shown) {
  c_.SelectAFolder->setText(QString::fromUtf8(MainPrefs::folderCaption(shown)));
  c_.doRecursive->setVisible(shown);
  // "Recursive" beside "Folder -" needs more width than the basic scope
  // column: the window grows rather than push the hint and the view
  // buttons past its right edge. Measured once the start-up's own showing
  // and hiding of controls is done.
  QTimer::singleShot(0, this, [this] {
    QWidget* central = c_.central;
    c_.lowerPart->layout()->invalidate();
    central->layout()->invalidate();
    // Unless the window has already been fitted to a narrower screen: the
    // content scrolls there instead.
    if (minimumWidth() >= kDesignWidth)
      setMinimumWidth(std::max(kDesignWidth, central->layout()->minimumSize().width()));
  });
}

void MainWindow::triangleToggled(bool expanded) {
  c_.Triangle->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
  if (!c_.CodeField->isVisibleTo(this)) return;
  if (expanded) HideControls();
  else ShowControls();
}

void MainWindow::setCodeFieldText(const QString& text, CodeFieldKind kind) {
  if (kind != CodeFieldKind::UpdateLog) putUpdateLogAside();
  c_.CodeField->setPlainText(text);
  state_.codeFieldKind = kind;
  stateChanged();
}

void MainWindow::hideCodeField() {
  putUpdateLogAside();
  c_.CodeField->hide();
  stateChanged();
}

void MainWindow::putUpdateLogAside() {
  if (state_.codeFieldKind != CodeFieldKind::UpdateLog) return;
  const QString log = c_.CodeField->toPlainText();
  if (!log.isEmpty()) state_.tempCode = utf8(log);
}

}  // namespace trimora::ui
