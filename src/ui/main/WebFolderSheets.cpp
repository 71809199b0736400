/*
 * Builds the three dialogs on a common base that sets the frame and the modality. Each constructor
 * creates its widgets, lays them out, connects them and calls fixSize() last, because the size is
 * measured from the finished layout. The sheets work on the rows or labels passed in at
 * construction, so later changes to the menu do not reach them. An action button emits its signal
 * before accept(), so directly connected receivers have finished before the dialog closes, while
 * Cancel only rejects.
 */
#include "ui/main/WebFolderSheets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Dialogs.h"
#include "ui/app/Named.h"
#include "ui/app/QtText.h"
#include "webfolders/WebFolderLabels.h"
#include "ui/app/Keyboard.h"

namespace trimora::ui {

namespace {

QPushButton* button(const char* name, const char* caption, QWidget* parent) {
  auto* b = named(new QPushButton(QString::fromUtf8(caption), parent), name);
  // A button with auto-default takes over Enter when it has the focus. Switching it off leaves
  // Enter to the one button that is made the default explicitly.
  b->setAutoDefault(false);
  b->setMinimumWidth(72);
  return b;
}

QLabel* text(const char* name, const QString& caption, QWidget* parent) {
  auto* l = named(new QLabel(caption, parent), name);
  l->setTextFormat(Qt::PlainText);  // web folders' names show as they are
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return l;
}

// Cancel and the default button at the right, as the design has them.
QHBoxLayout* buttonRow(QPushButton* cancel, QPushButton* action) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(cancel);
  row->addSpacing(8);
  row->addWidget(action);
  action->setDefault(true);
  return row;
}

// The prompt in row 0 of the move window's pop-up, which is shown again after each pick.
constexpr const char* kPickRow = "Select a web folder";

}  // namespace

// CustomizeWindowHint turns off the usual title bar hints, so the frame gets just the title that
// is asked for here.
WebFolderSheet::WebFolderSheet(const char* name, const char* title, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QString::fromLatin1(name));
  setWindowTitle(QString::fromUtf8(title));
  setWindowModality(Qt::WindowModal);
  // A sheet frees itself on closing, so it has to be created with new and its pointer dropped once
  // it has closed.
  setAttribute(Qt::WA_DeleteOnClose);
}

// Call this at the end of a constructor, when all the widgets are in the layout. The style is
// applied first because it can change the fonts and with them the size hint. Width and height are
// compared separately: a design of 355 by 185 with a hint of 340 by 200 gives 355 by 200.
void WebFolderSheet::fixSize(QSize design) {
  ensurePolished();
  keyboardWalk(this);
  setFixedSize(design.expandedTo(sizeHint()));
}

// ------------------------------------------------------------------ remove

RemoveWFWindow::RemoveWFWindow(const std::vector<std::string>& labels, QWidget* parent)
    : WebFolderSheet("RemoveWFWindow", "Remove Web Folder", parent) {
  auto* intro = text("StaticText1", "Select the web folder that you want to remove:", this);
  WFList = named(new QComboBox(this), "WFList");
  WFList->setAccessibleName("Web folder to remove");
  for (const std::string& label : labels) WFList->addItem(qs(label));
  WFList->setCurrentIndex(0);
  DeleteDup = named(new QCheckBox("Also remove duplicate web folder", this), "DeleteDup");
  // The duplicate goes too unless the user unticks the box.
  DeleteDup->setChecked(true);
  CancelRemoveWF = button("CancelRemoveWF", "Cancel", this);
  OKRemoveWF = button("OKRemoveWF", "Remove", this);

  auto* pick = new QHBoxLayout;
  pick->addSpacing(86);
  pick->addWidget(WFList, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(25, 20, 24, 16);
  layout->addWidget(intro);
  layout->addLayout(pick);
  layout->addSpacing(10);
  layout->addWidget(DeleteDup);
  layout->addStretch(1);
  layout->addLayout(buttonRow(CancelRemoveWF, OKRemoveWF));

  connect(CancelRemoveWF, &QPushButton::clicked, this, &QDialog::reject);
  connect(OKRemoveWF, &QPushButton::clicked, this, [this] {
    // The labels were added in menu order and the box does not sort them, so this index is also
    // the menu row. Two rows with the same label therefore stay distinct. With no labels the index
    // is -1 and the click does nothing.
    const int index = WFList->currentIndex();
    if (index < 0) return;
    emit removeChosen(index, DeleteDup->isChecked());
    accept();
  });
  fixSize({355, 185});
}

// ------------------------------------------------------------------- label

CustomizeWFNWindow::CustomizeWFNWindow(const std::string& currentLabel,
                                       std::vector<std::string> labels, bool caseSensitive,
                                       Dialogs& dialogs, QWidget* parent)
    : WebFolderSheet("CustomizeWFNWindow", "Apply Custom Label", parent),
      labels_(std::move(labels)),
      caseSensitive_(caseSensitive),
      dialogs_(dialogs) {
  StaticText1 = text("StaticText1",
                     qs("Apply a custom label to your current web folder \"" + currentLabel +
                        "\" by typing a display name. The path will not be changed."),
                     this);
  CustomizedName = named(new QLineEdit(this), "CustomizedName");
  CustomizedName->setAccessibleName("Display name");
  CancelRenameWFN = button("CancelRenameWFN", "Cancel", this);
  OKRenameWFN = button("OKRenameWFN", "Save", this);
  // The field starts empty and textChanged comes only with a change, so the first state has to be
  // set by hand.
  OKRenameWFN->setEnabled(false);

  auto* field = new QHBoxLayout;
  field->addSpacing(50);
  field->addWidget(CustomizedName, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(25, 20, 23, 16);
  layout->addWidget(StaticText1);
  layout->addSpacing(8);
  layout->addLayout(field);
  layout->addStretch(1);
  layout->addLayout(buttonRow(CancelRenameWFN, OKRenameWFN));

  // Typing is checked only for being empty; the label rules are applied when Save is pressed.
  connect(CustomizedName, &QLineEdit::textChanged, this,
          [this](const QString& t) { OKRenameWFN->setEnabled(!t.isEmpty()); });
  connect(CancelRenameWFN, &QPushButton::clicked, this, &QDialog::reject);
  connect(OKRenameWFN, &QPushButton::clicked, this, &CustomizeWFNWindow::OKRenameWFN_Action);
  fixSize({355, 182});
}

// Checks the typed text against the label rules and either hands it on or keeps the dialog open
// for another try. A refusal clears the field, which disables Save again through textChanged until
// something new is typed.
void CustomizeWFNWindow::OKRenameWFN_Action() {
  const QString typed = CustomizedName->text();
  const webfolders::LabelVerdict v = webfolders::checkLabel(utf8(typed), labels_, caseSensitive_);
  switch (v.kind) {
    // Save is disabled while the field is empty, but this method is public and can be called
    // without the button.
    case webfolders::LabelVerdict::Kind::Empty:
      return;
    case webfolders::LabelVerdict::Kind::BadCharacter:
      MessageModule::Message(dialogs_, v.message, v.explanation, v.button, v.icon);
      CustomizedName->clear();
      return;
    case webfolders::LabelVerdict::Kind::Exists:
      MessageModule::Message(dialogs_, v.message, v.explanation, v.button, v.icon);
      CustomizedName->clear();
      CustomizedName->setFocus();
      return;
    case webfolders::LabelVerdict::Kind::Accepted:
      emit labelChosen(typed);
      accept();
      return;
  }
}

// ------------------------------------------------------------------- order

MoveWFWindow::MoveWFWindow(std::vector<std::string> rows, QWidget* parent)
    : WebFolderSheet("MoveWFWindow", "Move Web Folders", parent), order_(std::move(rows)) {
  StaticText1 = text("StaticText1",
                     "Select a web folder that you want to move to a new position in the Web Folder "
                     "Drop Down menu, in a top down sequence.\n"
                     "You can monitor your listing in the field at right.\n"
                     "Click Done when you have moved all web folders.\n"
                     "Click Reset if you made a mistake.",
                     this);
  ListField = named(new QPlainTextEdit(this), "ListField");
  ListField->setAccessibleName("New order");
  ListField->setReadOnly(true);
  // Without wrapping, each picked row stays on one line, so a long one cannot look like two.
  ListField->setLineWrapMode(QPlainTextEdit::NoWrap);
  ListField->viewport()->setCursor(Qt::ArrowCursor);
  ListField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ListField->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ListField->setFixedWidth(190);
  ListField->setMinimumHeight(195);
  // The height of wrapped text depends on its width, so the width is fixed before the dialog is
  // measured.
  StaticText1->setFixedWidth(230);
  WFList = named(new QComboBox(this), "WFList");
  WFList->setAccessibleName("Web folder to move");
  // The pop-up's size hint no longer follows its longest row, so long web-folder texts do not
  // widen the dialog.
  WFList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  WFList->setMinimumContentsLength(16);
  WFList->setFixedWidth(230);
  ResetButton = button("ResetButton", "Reset", this);
  CancelMoveWF = button("CancelMoveWF", "Cancel", this);
  OKMoveWF = button("OKMoveWF", "Done", this);
  OKMoveWF->setDefault(true);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(25, 20, 24, 16);
  grid->setHorizontalSpacing(20);
  grid->addWidget(StaticText1, 0, 0);
  grid->addWidget(WFList, 1, 0);
  // The field spans grid rows 0 and 1, beside both the instructions and the pop-up; row 2 holds
  // the buttons of both columns.
  grid->addWidget(ListField, 0, 1, 2, 1);
  auto* left = new QHBoxLayout;
  left->addWidget(ResetButton);
  left->addStretch(1);
  grid->addLayout(left, 2, 0);
  auto* right = new QHBoxLayout;
  right->addWidget(CancelMoveWF);
  right->addStretch(1);
  right->addWidget(OKMoveWF);
  grid->addLayout(right, 2, 1);
  grid->setRowStretch(0, 1);

  connect(WFList, &QComboBox::currentIndexChanged, this, &MoveWFWindow::WFList_Change);
  connect(ResetButton, &QPushButton::clicked, this, &MoveWFWindow::ResetButton_Action);
  connect(CancelMoveWF, &QPushButton::clicked, this, &QDialog::reject);
  connect(OKMoveWF, &QPushButton::clicked, this, [this] {
    // Done is enabled only for a complete order; this check keeps a partial one from being emitted
    // by any other way into the handler.
    if (!order_.complete()) return;
    emit orderChosen(order_.picked());
    accept();
  });
  // The lists are filled before the size is fixed, so that the measurement sees the window as it
  // will first appear.
  showOrder();
  fixSize({418, 275});
}

// The rows still to pick behind the two fixed rows, row 0 chosen; the
// picked rows in the field, one a line.
void MoveWFWindow::showOrder() {
  {
    // This refill is often caused by the pop-up's own signal, and blocking keeps it from entering
    // WFList_Change() again while the rows are being replaced.
    const QSignalBlocker quiet(WFList);
    WFList->clear();
    WFList->addItem(kPickRow);
    WFList->insertSeparator(1);
    for (const std::string& row : order_.remaining()) WFList->addItem(qs(row));
    WFList->setCurrentIndex(0);
  }
  QString picked;
  for (const std::string& row : order_.picked()) picked += qs(row) + '\n';
  ListField->setPlainText(picked);
  // Both buttons are derived from order_ at every refresh, so the pick and reset handlers need not
  // set them.
  ResetButton->setEnabled(order_.canReset());
  OKMoveWF->setEnabled(order_.complete());
}

// Subtracting the two fixed rows gives the position among the remaining rows: with A, B and C
// left, choosing row 3 picks position 1, which is B. When the pick is refused, the display stays
// as it is.
void MoveWFWindow::WFList_Change(int index) {
  // Rows 0 and 1 are the prompt and the separator.
  if (index < 2 || !order_.pick(static_cast<std::size_t>(index - 2))) return;
  showOrder();
}

void MoveWFWindow::ResetButton_Action() {
  order_.reset();
  showOrder();
}

}  // namespace trimora::ui
