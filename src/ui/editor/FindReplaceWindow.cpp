/*
 * Offers the two search forms of the code editor and passes their input on to it. The tabs share
 * one search text, the editor's currentString: each edit of a find field writes it, and a find
 * field that gets the focus shows it again. The text handlers also switch the buttons on and off,
 * so code that fills a field by setText gets the right button state through the same path. Find,
 * Replace and Replace All each call the editor first, then close the dialog, then let the editor
 * place the focus.
 */
#include "ui/editor/FindReplaceWindow.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/app/Actions.h"
#include "ui/app/Keyboard.h"
#include "ui/editor/EditCodeWindow.h"

namespace trimora::ui {

namespace {

constexpr const char* kSpacesCaption = "Replace any space character with \"%20\"";

QPushButton* button(const char* caption, const char* name, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  return b;
}

QLineEdit* field(const char* name, const char* label, QWidget* parent) {
  auto* f = new QLineEdit(parent);
  f->setObjectName(name);
  f->setAccessibleName(label);
  return f;
}

QLabel* label(const char* caption, const char* name, QLineEdit* buddy, QWidget* parent) {
  auto* l = new QLabel(caption, parent);
  l->setObjectName(name);
  l->setBuddy(buddy);
  return l;
}

// Takes a copy, so the caller's text stays as it is. Only the plain space is replaced, giving
// "a%20b" for "a b"; tabs and line breaks are left alone.
QString withoutSpaces(QString s) { return s.replace(u' ', QStringLiteral("%20")); }

}  // namespace

FindReplaceWindow::FindReplaceWindow(EditCodeWindow& editor, Actions& actions)
    : QDialog(&editor), editor_(editor), actions_(actions) {
  setObjectName("FindReplaceWindow");
  setWindowTitle("Find & Replace String");
  // Blocks the editor while the dialog is open, so the page is not edited by hand between the
  // choice of a search text and the search.
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_DeleteOnClose);
  createControls();
  keyboardWalk(this);
  // Ctrl+Q and Ctrl+W work here as in every window of the program.
  actions_.registerWindow(this, FrontWindow::Other);

  // Opening: the Find tab with the editor's search text.
  FindText->setText(editor_.currentString);
  // Has to follow the setText above: the text handlers are already connected, and a guess of one
  // character would have marked the search as typed by the user.
  editor_.customSearch = false;
  // The search text does not outlive the dialog. The buttons pass their field's text to the editor
  // before closing, so emptying currentString does not disturb the search; Find Next works from
  // FoundText.
  connect(this, &QDialog::finished, this, [this] { editor_.currentString.clear(); });
}

FindReplaceWindow::~FindReplaceWindow() { actions_.forget(this); }

void FindReplaceWindow::createControls() {
  TabPanel1 = new QTabWidget(this);
  TabPanel1->setObjectName("TabPanel1");

  auto* findTab = new QWidget(TabPanel1);
  FindText = field("FindText", "Find string:", findTab);
  // The limit holds for setText as well: a text of 300 characters brought over from the Replace
  // tab arrives as its first 255.
  FindText->setMaxLength(255);
  PushButton2 = button(kSpacesCaption, "PushButton2", findTab);
  CancelFind = button("Cancel", "CancelFind", findTab);
  FindButton = button("Find", "FindButton", findTab);
  FindButton->setEnabled(false);
  auto* findGrid = new QGridLayout;
  findGrid->addWidget(label("Find string:", "StaticText1", FindText, findTab), 0, 0);
  findGrid->addWidget(FindText, 0, 1);
  findGrid->addWidget(PushButton2, 1, 1, Qt::AlignRight);
  auto* findButtons = new QHBoxLayout;
  findButtons->addStretch(1);
  findButtons->addWidget(CancelFind);
  findButtons->addWidget(FindButton);
  auto* findLayout = new QVBoxLayout(findTab);
  findLayout->addLayout(findGrid);
  findLayout->addStretch(1);
  findLayout->addLayout(findButtons);
  TabPanel1->addTab(findTab, "Find");

  auto* replaceTab = new QWidget(TabPanel1);
  SearchText = field("SearchText", "Find string:", replaceTab);
  ReplaceText = field("ReplaceText", "Replace with:", replaceTab);
  PushButton1 = button(kSpacesCaption, "PushButton1", replaceTab);
  ReplaceAllButton = button("Replace All", "ReplaceAllButton", replaceTab);
  CancelReplace = button("Cancel", "CancelReplace", replaceTab);
  ReplaceButton = button("Replace", "ReplaceButton", replaceTab);
  ReplaceAllButton->setEnabled(false);
  ReplaceButton->setEnabled(false);
  auto* replaceGrid = new QGridLayout;
  replaceGrid->addWidget(label("Find string:", "StaticText2", SearchText, replaceTab), 0, 0);
  replaceGrid->addWidget(SearchText, 0, 1);
  replaceGrid->addWidget(label("Replace with:", "StaticText3", ReplaceText, replaceTab), 1, 0);
  replaceGrid->addWidget(ReplaceText, 1, 1);
  replaceGrid->addWidget(PushButton1, 2, 1, Qt::AlignRight);
  auto* replaceButtons = new QHBoxLayout;
  replaceButtons->addWidget(ReplaceAllButton);
  replaceButtons->addStretch(1);
  replaceButtons->addWidget(CancelReplace);
  replaceButtons->addWidget(ReplaceButton);
  auto* replaceLayout = new QVBoxLayout(replaceTab);
  replaceLayout->addLayout(replaceGrid);
  replaceLayout->addStretch(1);
  replaceLayout->addLayout(replaceButtons);
  TabPanel1->addTab(replaceTab, "Replace");

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TabPanel1);
  FindText->setMinimumWidth(300);
  // Asked for only after both tabs are filled, so sizeHint covers them. The larger value wins for
  // each side: a hint of 500 by 200 gives 500 by 240.
  setFixedSize(sizeHint().expandedTo(QSize(470, 240)));
  FindButton->setDefault(true);

  FindText->installEventFilter(this);
  SearchText->installEventFilter(this);
  // Connected after both addTab calls. Adding the first tab to an empty QTabWidget already emits
  // currentChanged, and tabChanged would then use buttons of the Replace tab that do not exist
  // yet.
  connect(TabPanel1, &QTabWidget::currentChanged, this, &FindReplaceWindow::tabChanged);
  connect(FindText, &QLineEdit::textChanged, this, &FindReplaceWindow::findTextChanged);
  connect(SearchText, &QLineEdit::textChanged, this, &FindReplaceWindow::searchTextChanged);

  connect(FindButton, &QPushButton::clicked, this, [this] {
    editor_.FindString(FindText->text(), {}, false, false);
    // Closing deletes the dialog only later, from the event loop, so editor_ can still be used on
    // the next line. The dialog must be gone from the screen before the editor takes the focus.
    close();
    editor_.searchDialogDone();
  });
  connect(ReplaceButton, &QPushButton::clicked, this, [this] {
    editor_.FindString(SearchText->text(), ReplaceText->text(), false, true);
    close();
    editor_.searchDialogDone();
  });
  connect(ReplaceAllButton, &QPushButton::clicked, this, [this] {
    // Unlike FindString, replaceAll does not touch FoundText or FoundAtChar, so an earlier search
    // stays the one Find Next continues.
    editor_.replaceAll(SearchText->text(), ReplaceText->text());
    close();
    editor_.searchDialogDone();
  });
  connect(PushButton2, &QPushButton::clicked, this,
          [this] { FindText->setText(withoutSpaces(FindText->text())); });
  connect(PushButton1, &QPushButton::clicked, this, [this] {
    SearchText->setText(withoutSpaces(SearchText->text()));
    ReplaceText->setText(withoutSpaces(ReplaceText->text()));
  });
  connect(CancelFind, &QPushButton::clicked, this, &QDialog::close);
  connect(CancelReplace, &QPushButton::clicked, this, &QDialog::close);
}

// Changing the tab runs tabChanged, which carries the search text across, and setting the focus at
// the end lets eventFilter fill and select the field. A tab of -1 skips the change and keeps the
// current page.
void FindReplaceWindow::showOn(int tab) {
  if (tab >= 0 && tab != TabPanel1->currentIndex()) TabPanel1->setCurrentIndex(tab);
  show();
  raise();
  activateWindow();
  (TabPanel1->currentIndex() == 1 ? SearchText : FindText)->setFocus();
}

// Goes through searchTextChanged, which enables the Replace buttons and copies the text into
// ReplaceText and currentString.
void FindReplaceWindow::setReplaceSearchText(const QString& text) { SearchText->setText(text); }

bool FindReplaceWindow::eventFilter(QObject* watched, QEvent* event) {
  // A search field that gets the focus shows the current search text, all
  // of it selected.
  if (event->type() == QEvent::FocusIn && (watched == FindText || watched == SearchText)) {
    auto* f = static_cast<QLineEdit*>(watched);
    f->setText(editor_.currentString);
    f->selectAll();
  }
  // The event is passed on, so the field still does its own focus work, such as showing the
  // cursor.
  return QDialog::eventFilter(watched, event);
}

// Carries the search text from the tab being left to the one being shown. An empty source is not
// copied, so it cannot wipe a text the other tab still holds. The default button changes too, so
// that Return starts the action of the visible tab.
void FindReplaceWindow::tabChanged(int tab) {
  ReplaceButton->setEnabled(false);
  ReplaceAllButton->setEnabled(false);
  if (tab == 0) {
    if (!SearchText->text().isEmpty()) FindText->setText(SearchText->text());
    FindButton->setDefault(true);
    focusSearchField(FindText);
  } else {
    if (!FindText->text().isEmpty()) SearchText->setText(FindText->text());
    // The same text again is no change of the field, but its buttons follow it.
    ReplaceButton->setEnabled(!SearchText->text().isEmpty());
    ReplaceAllButton->setEnabled(!SearchText->text().isEmpty());
    ReplaceButton->setDefault(true);
    focusSearchField(SearchText);
  }
}

void FindReplaceWindow::focusSearchField(QLineEdit* field) {
  // What the field's focus event does, done here too: the field may hold
  // the focus already (it moved there when the other page went), and then
  // no focus event comes to select its text, so that typing would add to
  // the guess instead of replacing it.
  field->setFocus(Qt::OtherFocusReason);
  field->setText(editor_.currentString);
  field->selectAll();
}

void FindReplaceWindow::findTextChanged(const QString& text) {
  FindButton->setEnabled(!text.isEmpty());
  // Tells a typed search from an edited guess. Typing "img" over the selected guess passes through
  // "i", whose length of 1 sets the flag, and the longer texts leave it set. Adding a letter to
  // the guess "banner" never gets that short, so it still counts as the guess.
  if (text.size() <= 1) editor_.customSearch = true;
  editor_.currentString = text;
}

void FindReplaceWindow::searchTextChanged(const QString& text) {
  ReplaceButton->setEnabled(!text.isEmpty());
  ReplaceAllButton->setEnabled(!text.isEmpty());
  if (text.size() <= 1) editor_.customSearch = true;
  // The replacement starts as a copy of the search text, ready for a small edit, and each change
  // of the search text renews it. So the search text comes first and the replacement after it.
  // Returning to an unchanged search field does not emit textChanged and keeps the replacement.
  ReplaceText->setText(text);
  editor_.currentString = text;
}

}  // namespace trimora::ui
