// Where the main window's controls go. From the top: the version and "Log
// Line Copied" labels; the log area (the log list, the code field over
// it, the disclosure triangle at its left); then the lower part: the
// progress and status rows, a line, and the buttons, the function and
// scope choice, the hint text, the web-folder menu, the help-tag box and
// the output path.
//
// Opening at the design size where the screen has room for it, and shorter
// where it has not: the log list then gives up height, down to five rows,
// and below that the lower part scrolls; on a screen smaller than all of
// that, the whole content scrolls.
// Growing the window: the log area takes all the height and width gained;
// the progress bar, the status texts, the web-folder menu, the output
// path and the long lines grow in width; the left column of buttons stays
// at the left edge; everything else keeps its distance to the right edge.

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>

#include "ui/app/ElidedLabel.h"
#include "ui/app/ProgressWheel.h"
#include "ui/app/ScrollToFit.h"
#include "ui/main/MainWindow.h"

namespace trimora::ui {

void MainWindow::layoutControls() {
  QWidget* central = c_.central;

  // The lower part.
  auto* status = new QGridLayout;
  status->setHorizontalSpacing(6);
  status->setVerticalSpacing(2);
  status->addWidget(c_.ProgressBar1, 0, 0, 1, 2, Qt::AlignVCenter);
  status->addWidget(c_.ProgressWheel1, 0, 2, Qt::AlignCenter);
  status->addWidget(c_.StopProcessButton, 0, 3, 1, 2, Qt::AlignRight);
  status->addWidget(c_.CurrentFile, 1, 0);
  status->addWidget(c_.CurrentFileString, 1, 1, 1, 4);
  status->addWidget(c_.CurrentProcess, 2, 0);
  status->addWidget(c_.CurrentProcessString, 2, 1);
  status->addWidget(c_.FilesProcessingNumber, 2, 2);
  status->addWidget(c_.van, 2, 3);
  status->addWidget(c_.FilesTotalNumber, 2, 4);
  status->setColumnStretch(1, 1);
  const int counterWidth = c_.FilesTotalNumber->fontMetrics().horizontalAdvance("0000000");
  c_.FilesProcessingNumber->setMinimumWidth(counterWidth);
  c_.FilesTotalNumber->setMinimumWidth(counterWidth);

  // Columns of the grid below the status rows: 0 the left buttons, 1 the
  // room that grows, 2 a line, 3 and 4 the scope, 5 a line, 6 Smart
  // Handling and Same Again, 7 a line, 8 the hint and the view buttons.
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(4);
  grid->addWidget(c_.HideButton, 0, 0);
  grid->addWidget(c_.HistoryLogButton, 2, 0);
  grid->addWidget(c_.PrefButton, 4, 0);
  grid->addWidget(c_.Separator1, 0, 2, 5, 1);
  grid->addWidget(c_.FunctionButton, 0, 3, 1, 4);
  grid->addWidget(c_.SelectAFile, 1, 3, 1, 2);
  grid->addWidget(c_.SelectAFolder, 2, 3);
  grid->addWidget(c_.doRecursive, 2, 4);
  grid->addWidget(c_.SelectWebFolder, 3, 3, 1, 2);
  grid->addWidget(c_.SelectButton, 4, 3, 1, 2, Qt::AlignLeft);
  grid->addWidget(c_.Separator5, 1, 5, 3, 1);
  grid->addWidget(c_.SmartHandlingOn, 1, 6);
  grid->addWidget(c_.SmartModeDisplay, 2, 6);
  grid->addWidget(c_.SinceButton, 3, 6, Qt::AlignLeft);
  grid->addWidget(c_.SameAgainButton, 4, 6);
  grid->addWidget(c_.Separator2, 0, 7, 7, 1);
  grid->addWidget(c_.Hints, 0, 8, 4, 1);
  grid->addWidget(c_.ViewCodeButton, 4, 8);
  grid->addWidget(c_.Separator3, 5, 0, 1, 7);

  auto* webFolder = new QHBoxLayout;
  webFolder->setSpacing(6);
  webFolder->addWidget(c_.CurWebFolder);
  webFolder->addWidget(c_.CurrentWebFolderMenu, 1);
  grid->addLayout(webFolder, 6, 0, 1, 7);
  grid->addWidget(c_.ViewButton, 6, 8);

  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(6);
  bottom->addWidget(c_.HelpWindowInfo);
  bottom->addSpacing(24);
  bottom->addWidget(c_.OutputPath);
  bottom->addWidget(c_.OutputPathString, 1);
  grid->addLayout(bottom, 7, 0, 1, 9);
  grid->setColumnStretch(1, 1);
  // The widths that still let the lower part, with its scroll bar, fit a
  // screen of 1024×600 at 144 dpi (683 wide at that scale).
  grid->setColumnMinimumWidth(0, 120);
  grid->setColumnMinimumWidth(8, 170);
  for (QPushButton* b : {c_.HideButton, c_.HistoryLogButton, c_.PrefButton}) b->setMinimumWidth(120);
  c_.Hints->setFixedWidth(170);

  auto* lower = new QVBoxLayout(c_.lowerPart);
  lower->setContentsMargins(0, 0, 0, 0);
  lower->setSpacing(6);
  lower->addLayout(status);
  lower->addWidget(c_.Separator4);
  lower->addLayout(grid);

  // The whole window: a narrow column at the left for the triangle, then
  // the rest.
  auto* window = new QGridLayout(central);
  window->setContentsMargins(1, 2, 9, 10);
  window->setHorizontalSpacing(1);
  window->setVerticalSpacing(6);
  window->addWidget(c_.VersionNumber, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
  window->addWidget(c_.LogLineCopied, 0, 1, Qt::AlignHCenter | Qt::AlignVCenter);
  // The log area's height is what the rows above and below leave it (at
  // least five rows of the log, LogListPart).
  for (QWidget* area : {static_cast<QWidget*>(c_.LogList), static_cast<QWidget*>(c_.CodeField)})
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  window->addWidget(c_.LogList, 1, 1);
  window->addWidget(c_.CodeField, 1, 1);
  window->addWidget(c_.Triangle, 1, 0, Qt::AlignBottom);
  c_.lowerArea = scrolled(c_.lowerPart, Scrolls::Down);
  c_.lowerArea->setObjectName("lowerArea");
  // It takes the height the log leaves it, up to its whole content.
  c_.lowerArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  window->addWidget(c_.lowerArea, 2, 1);
  window->setColumnMinimumWidth(0, 18);
  window->setRowStretch(1, 1);
  window->setColumnStretch(1, 1);

  // The window never narrower than the design where the screen has room
  // (the content itself needs only what its controls need); on a small screen, or in a
  // large font, the log list gives up height so that everything below it
  // stays shown. Smaller still (a screen of 512×300), the whole content
  // scrolls.
  c_.centralArea = scrolled(takeCentralWidget(), Scrolls::BelowItsMinimum);
  c_.centralArea->setObjectName("centralArea");
  setMinimumWidth(kDesignWidth);
  setCentralWidget(c_.centralArea);

  // Tab goes down each column of the lower part, from the left.
  QWidget* const walk[] = {c_.LogList,         c_.CodeField,       c_.StopProcessButton, c_.HideButton,
                           c_.HistoryLogButton, c_.PrefButton,     c_.FunctionButton,    c_.SelectAFile,
                           c_.SelectAFolder,   c_.doRecursive,     c_.SelectWebFolder,   c_.SelectButton,
                           c_.SmartHandlingOn, c_.SmartModeDisplay, c_.SinceButton,      c_.SameAgainButton,
                           c_.ViewCodeButton,  c_.ViewButton,      c_.CurrentWebFolderMenu, c_.HelpWindowInfo};
  for (std::size_t i = 1; i < std::size(walk); ++i) setTabOrder(walk[i - 1], walk[i]);
}

}  // namespace trimora::ui
