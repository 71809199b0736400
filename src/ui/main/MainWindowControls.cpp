// The main window's controls with their names, captions and starting
// state. Where they go is MainWindowLayout.cpp's.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include "app/MainPrefs.h"
#include "settings/SmartHandling.h"
#include "ui/app/ElidedLabel.h"
#include "ui/app/FocusLabel.h"
#include "ui/app/Fonts.h"
#include "ui/app/Named.h"
#include "ui/app/ProgressWheel.h"
#include "ui/main/MainWindow.h"

namespace trimora::ui {

namespace {

// The window's texts are plain: a file or folder name shows as it is.
QLabel* label(const char* name, const char* text, QWidget* parent) {
  QLabel* l = named(new QLabel(QString::fromUtf8(text), parent), name);
  // QLabel by default guesses the format, so a name such as "<b>x</b>" would lose its tags and
  // turn bold.
  l->setTextFormat(Qt::PlainText);
  return l;
}

// An ampersand in the caption marks the next letter as the mnemonic, as the t in "S&top"; a
// literal one has to be doubled.
QPushButton* button(const char* name, const char* caption, QWidget* parent) {
  return named(new QPushButton(QString::fromUtf8(caption), parent), name);
}

QFrame* line(const char* name, QFrame::Shape shape, QWidget* parent) {
  auto* f = named(new QFrame(parent), name);
  f->setFrameShape(shape);
  f->setFrameShadow(QFrame::Sunken);
  return f;
}

// Keeps the pointer area over the middle of the smart-mode text.
class PointerArea : public QObject {
 public:
  // Being a child of the area, the filter is deleted with it, and Qt then drops it from the
  // watched widget, so nobody has to keep a pointer to it.
  PointerArea(QWidget* area, QWidget* over) : QObject(area), area_(area) {
    over->installEventFilter(this);
  }
  // The cast holds because the filter is installed on one widget only. Returning false lets that
  // widget go on to handle its own resize.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      const QWidget* over = static_cast<QWidget*>(watched);
      // Whole-number arithmetic, multiplied before dividing. A text 200 wide gives an area 162
      // wide, starting at (200 - 162) / 2 = 19, over the full height.
      const int w = over->width() * 81 / 100;
      area_->setGeometry((over->width() - w) / 2, 0, w, over->height());
    }
    return false;
  }

 private:
  QWidget* area_;
};

}  // namespace

// Has to run before anything else that reads c_. The pointers there do not own the controls: each
// has a Qt parent leading up to the window, which deletes them. The choice of parent also matters
// for visibility, as whatever sits in lowerPart disappears when that widget is hidden, while
// children of central stay.
void MainWindow::createControls() {
  auto* central = named(new QWidget(this), "central");
  c_.central = central;
  setCentralWidget(central);
  c_.lowerPart = named(new QWidget(central), "lowerPart");
  QWidget* low = c_.lowerPart;

  // Above and in the log area.
  c_.VersionNumber = label("VersionNumber", "", central);
  c_.VersionNumber->setText(QString::fromStdString("v " + services_.state.thisVersionNumber));
  setTextColour(c_.VersionNumber, QColor(102, 102, 102));
  changeFontSize(c_.VersionNumber, -2);

  c_.LogLineCopied = label("LogLineCopied", "Log Line Copied", central);
  c_.LogLineCopied->setAlignment(Qt::AlignCenter);
  setTextColour(c_.LogLineCopied, QColor(0, 147, 0));
  {
    // It shows over the version number for a moment: its room is kept
    // while it is hidden, so the log list below never moves.
    QSizePolicy keep = c_.LogLineCopied->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    c_.LogLineCopied->setSizePolicy(keep);
  }
  c_.LogLineCopied->hide();

  c_.LogList = named(new QTableView(central), "LogList");
  {
    // Until the log views give it their model: the headings of the
    // optimizer's log.
    auto* headings = new QStandardItemModel(0, 3, c_.LogList);
    headings->setHorizontalHeaderLabels({"File", "Bytes Saved", "%"});
    // The view does not take ownership of a model, hence the list as the model's parent. The
    // widths below must follow this call, as the header has no columns to size until a model is
    // set.
    c_.LogList->setModel(headings);
    // Multiplying first keeps the percentage from rounding to 0. The three columns come to 516, 81
    // and 31, together 628, so rounding down leaves them within the 630.
    c_.LogList->setColumnWidth(0, 630 * 82 / 100);
    c_.LogList->setColumnWidth(1, 630 * 13 / 100);
    c_.LogList->setColumnWidth(2, 630 * 5 / 100);
  }
  c_.LogList->setAccessibleName("Log");
  // With both bars permanently shown, the room for the columns does not shrink at the moment the
  // rows outgrow the list.
  c_.LogList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  c_.LogList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  c_.LogList->setSelectionMode(QAbstractItemView::SingleSelection);
  // Together with single selection this means at most one whole row is selected, whichever cell
  // was clicked.
  c_.LogList->setSelectionBehavior(QAbstractItemView::SelectRows);
  c_.LogList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  c_.LogList->setDragEnabled(true);
  // Rows can be dragged out of the list, but nothing can be dropped into it.
  c_.LogList->setDragDropMode(QAbstractItemView::DragOnly);
  c_.LogList->setShowGrid(false);
  c_.LogList->verticalHeader()->hide();
  // Interactive is the mode in which both the user and setColumnWidth can size a column; under
  // Stretch or ResizeToContents the widths set in code would be ignored.
  c_.LogList->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  c_.LogList->horizontalHeader()->setSectionsMovable(false);

  c_.CodeField = named(new QPlainTextEdit(central), "CodeField");
  c_.CodeField->setAccessibleName("Code");
  c_.CodeField->setReadOnly(true);
  c_.CodeField->setTabChangesFocus(false);
  // Wrapping at the widget's width, which by default also breaks overlong words, leaves nothing to
  // scroll to sideways, so the horizontal bar can stay off.
  c_.CodeField->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  c_.CodeField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  c_.CodeField->hide();

  c_.Triangle = named(new QToolButton(central), "Triangle");
  c_.Triangle->setAccessibleName("Expand the text field");
  // A click flips the checked state and emits toggled, which the constructor connects to
  // triangleToggled only after all controls exist.
  c_.Triangle->setCheckable(true);
  c_.Triangle->setArrowType(Qt::RightArrow);
  c_.Triangle->setAutoRaise(true);
  // A click on the triangle leaves the keyboard focus where it was, and Tab passes it by.
  c_.Triangle->setFocusPolicy(Qt::NoFocus);
  c_.Triangle->setFixedSize(18, 18);
  c_.Triangle->hide();

  // Progress and status.
  c_.ProgressBar1 = named(new QProgressBar(low), "ProgressBar1");
  c_.ProgressBar1->setAccessibleName("Progress");
  // An empty bar at rest. A range of 0 to 0 would instead make Qt show the moving busy indicator.
  c_.ProgressBar1->setRange(0, 100);
  c_.ProgressBar1->setValue(0);
  c_.ProgressBar1->setTextVisible(false);
  c_.ProgressBar1->setMaximumHeight(14);
  c_.ProgressWheel1 = named(new ProgressWheel(low), "ProgressWheel1");
  c_.ProgressWheel1->hide();
  c_.StopProcessButton = button("StopProcessButton", "S&top", low);

  c_.CurrentFile = label("CurrentFile", "File:", low);
  c_.CurrentFileString = named(new ElidedLabel(low), "CurrentFileString");
  c_.CurrentFileString->setAccessibleName("File");
  // A duplicate-folder job hides the file row; the rows below stay put.
  for (QWidget* w : {static_cast<QWidget*>(c_.CurrentFile), static_cast<QWidget*>(c_.CurrentFileString)}) {
    QSizePolicy keep = w->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    w->setSizePolicy(keep);
  }
  c_.CurrentProcess = label("CurrentProcess", "Process:", low);
  c_.CurrentProcessString = named(new ElidedLabel(low), "CurrentProcessString");
  c_.CurrentProcessString->setAccessibleName("Process");
  c_.FilesProcessingNumber = label("FilesProcessingNumber", "", low);
  c_.FilesProcessingNumber->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  c_.van = label("van", "of", low);
  c_.van->hide();
  c_.FilesTotalNumber = label("FilesTotalNumber", "", low);
  for (QLabel* counter : {c_.FilesProcessingNumber, c_.van, c_.FilesTotalNumber})
    changeFontSize(counter, -1);

  // Lines.
  c_.Separator1 = line("Separator1", QFrame::VLine, low);
  c_.Separator2 = line("Separator2", QFrame::VLine, low);
  c_.Separator3 = line("Separator3", QFrame::HLine, low);
  c_.Separator4 = line("Separator4", QFrame::HLine, low);
  c_.Separator5 = line("Separator5", QFrame::VLine, low);

  // Buttons, function and scope.
  c_.HideButton = button("HideButton", "Hide/Show", low);
  c_.HideButton->setEnabled(false);
  c_.HistoryLogButton = button("HistoryLogButton", "Histor&y Log", low);
  c_.PrefButton = button("PrefButton", "Preferences", low);

  c_.FunctionButton = named(new QComboBox(low), "FunctionButton");
  c_.FunctionButton->setAccessibleName("Function");
  // Filling an empty combo box makes its first entry current, so the window starts on optimizing,
  // in keeping with the headings given to the log list above.
  c_.FunctionButton->addItems(
      {"Optimize Web Files", "Check (and Complete) Tags", "Check for Broken Links"});

  c_.SelectAFile = named(new QRadioButton("F&ile", low), "SelectAFile");
  // The advanced caption is only the starting one; open() calls setAdvancedControls with the
  // stored preference.
  c_.SelectAFolder = named(new QRadioButton(MainPrefs::kFolderCaptionAdvanced, low), "SelectAFolder");
  c_.SelectWebFolder = named(new QRadioButton("Entire &Web Folder", low), "SelectWebFolder");
  c_.scope = new QButtonGroup(this);
  // The group is exclusive by default, so checking one scope unchecks the others. It refers to the
  // buttons without owning them.
  for (QRadioButton* r : {c_.SelectAFile, c_.SelectAFolder, c_.SelectWebFolder}) c_.scope->addButton(r);
  c_.SelectWebFolder->setChecked(true);

  c_.doRecursive = named(new QCheckBox("Recursive", low), "doRecursive");
  c_.doRecursive->setChecked(true);
  // Disabling leaves the tick in place, so the box still reads as recursive while it cannot be
  // changed.
  c_.doRecursive->setEnabled(false);
  c_.SmartHandlingOn = named(new QCheckBox("Sm&art Handling", low), "SmartHandlingOn");

  c_.SmartModeDisplay = named(new FocusLabel("Date + Time", low), "SmartModeDisplay");
  c_.SmartModeDisplay->setTextFormat(Qt::PlainText);
  c_.SmartModeDisplay->setAccessibleName("Smart handling mode");
  c_.SmartModeDisplay->setAlignment(Qt::AlignCenter);
  setTextColour(c_.SmartModeDisplay, QColor(127, 127, 127));
  {
    // font() gives a copy, so the underline takes effect only once the copy is set back; size and
    // family stay as they were.
    QFont f = c_.SmartModeDisplay->font();
    f.setUnderline(true);
    c_.SmartModeDisplay->setFont(f);
  }
  // An empty child lying on the label, so the hand shows only over the middle and not across the
  // label's whole width. It handles no mouse events itself, so Qt passes clicks on to the label.
  c_.cursorMac = named(new QWidget(c_.SmartModeDisplay), "cursorMac");
  c_.cursorMac->setCursor(Qt::PointingHandCursor);
  new PointerArea(c_.cursorMac, c_.SmartModeDisplay);

  c_.SinceButton = button("SinceButton", "Select Date...", low);
  c_.SinceButton->hide();
  c_.SelectButton = button("SelectButton", "&Select...", low);
  c_.SelectButton->setDefault(true);
  c_.SameAgainButton = button("SameAgainButton", "Same Agai&n", low);
  c_.SameAgainButton->setEnabled(false);

  // The hint text stays enabled, so that it can take drops.
  c_.Hints = label("Hints", "", low);
  // The length is passed along with the data, so the text need not end in a null character.
  c_.Hints->setText(QString::fromUtf8(kDefaultHint.data(), static_cast<qsizetype>(kDefaultHint.size())));
  c_.Hints->setWordWrap(true);
  c_.Hints->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setTextColour(c_.Hints, QColor(0, 0, 100));
  changeFontSize(c_.Hints, -1);
  c_.Hints->hide();

  c_.ViewCodeButton = button("ViewCodeButton", "&View Code", low);
  c_.ViewCodeButton->setEnabled(false);
  c_.ViewButton = button("ViewButton", "View &Page", low);
  c_.ViewButton->setEnabled(false);

  // Web folder, help tags, output path.
  c_.CurWebFolder = label("CurWebFolder", "Current Web Folder  Name | Path:", low);
  c_.CurrentWebFolderMenu = named(new QComboBox(low), "CurrentWebFolderMenu");
  c_.CurrentWebFolderMenu->setAccessibleName("Current Web Folder");
  // What the box shows if nothing else fills it: the entry itself tells the user how to recover.
  c_.CurrentWebFolderMenu->addItem("ERROR  |  Choose Reset Configuration from the Configure Menu");
  // A long path must not widen the window.
  c_.CurrentWebFolderMenu->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // Under this policy the width asked for comes from these 12 characters plus an icon, not from
  // the longest entry.
  c_.CurrentWebFolderMenu->setMinimumContentsLength(12);
  c_.CurWebFolder->setBuddy(c_.CurrentWebFolderMenu);

  c_.HelpWindowInfo = named(new QCheckBox("Enable Help Tags", low), "HelpWindowInfo");
  // Ticked only until open() puts the stored choice in its place.
  c_.HelpWindowInfo->setChecked(true);
  c_.OutputPath = label("OutputPath", "Output Path:", low);
  // Starts empty; open() fills in the output path once the preferences have been read.
  c_.OutputPathString = named(new ElidedLabel(low), "OutputPathString");
  c_.OutputPathString->setAccessibleName("Output Path");

  // The window is its parent for the sake of its lifetime; a menu opens as a popup and takes no
  // place in the layout.
  c_.ContextualMenu2 = named(new QMenu(this), "ContextualMenu2");
}

}  // namespace trimora::ui
