/*
 * Edits one page file as text in its own window, from loading through searching to saving. fill
 * reads the file, keeps its path, kind and form, and hands the text to the code field, which may
 * still be loading afterwards; searches and saves are refused until that ends. FindString leaves
 * its result in FoundText, FoundAtChar and TextFound, from which Find Next and the menu state
 * work. SaveChanges builds its request from the kept values and the field's text. Save, Cancel and
 * the close button all end in closeEvent, where closing_ tells whether the close has already been
 * agreed to.
 */
#include "ui/editor/EditCodeWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include "editor/EditorSearch.h"
#include "editor/WindowPlacing.h"
#include "platform/Files.h"
#include "processing/RunPaths.h"
#include "ui/app/ElidedLabel.h"
#include "ui/app/Keyboard.h"
#include "ui/editor/CodeEditField.h"
#include "ui/editor/FindReplaceWindow.h"

namespace trimora::ui {

namespace {

// The length goes along with the pointer, so a zero byte inside the text does not cut the string
// short.
QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string str(const QString& s) { return s.toUtf8().toStdString(); }

// Optimized leaves the switch by break, so the last return serves it as well as a value that
// matches no case.
const char* suffixOf(editor::EditedFileKind kind) {
  switch (kind) {
    case editor::EditedFileKind::Original: return "   (Original File)";
    case editor::EditedFileKind::Duplicate: return "   (Duplicate File)";
    case editor::EditedFileKind::Optimized: break;
  }
  return "   (Optimized File)";
}

void notice(Dialogs& dialogs, const editor::SearchNotice& n) {
  MessageModule::Message(dialogs, n.message, n.explanation, "OK", static_cast<int>(DialogIcon::Note));
}

}  // namespace

EditCodeWindow::EditCodeWindow(UiServices& services, Host& host, QWidget* parent)
    : QMainWindow(parent), services_(services), host_(host) {
  setObjectName("EditCodeWindow");
  setWindowTitle("Edit Code");
  setAttribute(Qt::WA_DeleteOnClose);
  // The controls come before the registrations below, because the state source dereferences
  // EditCodeField.
  createControls();

  Actions& actions = services_.actions;
  setMenuBar(actions.buildMenuBar(MenuBarKind::CodeEditor, this));
  actions.registerWindow(this, FrontWindow::CodeEditor);
  actions.setHandler("FileSave", [this] { SaveEdit_Action(); }, this);
  actions.setHandler("EditFind", [this] { showFindReplace(0); }, this);
  actions.setHandler("EditFindNext", [this] { FindString(FoundText, {}, true, false); }, this);
  actions.setHandler("EditReplace", [this] { showFindReplace(1); }, this);
  actions.addStateSource(this, [this](MenuState& s) {
    s.editorTextFound = TextFound;
    s.editorPageLoading = EditCodeField->isLoading();
  });

  restoreGeometry();
}

// Counterpart of the constructor's registrations, whose lambdas capture this and must not be run
// once the window is gone.
EditCodeWindow::~EditCodeWindow() { services_.actions.forget(this); }

void EditCodeWindow::createControls() {
  auto* central = new QWidget(this);
  setCentralWidget(central);

  StaticText1 = new QLabel("Path:", central);
  StaticText1->setObjectName("StaticText1");
  currentPath = new ElidedLabel(central);
  currentPath->setObjectName("currentPath");
  currentPath->setAccessibleName("Path:");
  currentPath->setTextInteractionFlags(Qt::TextSelectableByMouse);

  EditCodeField = new CodeEditField(central);
  EditCodeField->setObjectName("EditCodeField");
  EditCodeField->setAccessibleName("Code");

  FindButton = new QPushButton("F&ind...", central);
  FindButton->setObjectName("FindButton");
  FindNextButton = new QPushButton("Find &Next", central);
  FindNextButton->setObjectName("FindNextButton");
  FindNextButton->setEnabled(false);
  ViewButton = new QPushButton("&View Page", central);
  ViewButton->setObjectName("ViewButton");
  CancelEdit = new QPushButton("Cancel", central);
  CancelEdit->setObjectName("CancelEdit");
  SaveEdit = new QPushButton("Save", central);
  SaveEdit->setObjectName("SaveEdit");
  SaveEdit->setDefault(true);

  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(StaticText1);
  pathRow->addWidget(currentPath, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(FindButton);
  buttons->addWidget(FindNextButton);
  buttons->addWidget(ViewButton);
  buttons->addStretch(1);
  buttons->addWidget(CancelEdit);
  buttons->addWidget(SaveEdit);
  auto* layout = new QVBoxLayout(central);
  layout->addLayout(pathRow);
  layout->addWidget(EditCodeField, 1);
  layout->addLayout(buttons);

  connect(FindButton, &QPushButton::clicked, this, &EditCodeWindow::FindButton_Action);
  connect(FindNextButton, &QPushButton::clicked, this,
          [this] { FindString(FoundText, {}, true, false); });
  connect(ViewButton, &QPushButton::clicked, this, [this] { host_.viewPage(); });
  connect(CancelEdit, &QPushButton::clicked, this, &EditCodeWindow::CancelEdit_Action);
  connect(SaveEdit, &QPushButton::clicked, this, &EditCodeWindow::SaveEdit_Action);
  // The window's cancel button answers Escape; Return on a focused button
  // presses that button, once, under every theme (the code field takes
  // Return itself).
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, CancelEdit, &QPushButton::click);
  keyboardWalk(this);

  // A page still loading is neither searched nor changed: what the field
  // holds is not the page yet, and the end of loading counts it unchanged.
  connect(EditCodeField, &CodeEditField::loaded, this, [this] {
    FindButton->setEnabled(true);
    services_.actions.refresh();
  });
  // The signal comes only when the modified state flips: typing ten letters reports one change,
  // and undoing back to the unmodified text reports false, which clears codeChanged again.
  connect(EditCodeField->document(), &QTextDocument::modificationChanged, this,
          [this](bool changed) {
            if (!EditCodeField->isLoading()) services_.state.codeChanged = changed;
          });
}

// --- Size and place ---------------------------------------------------------

void EditCodeWindow::restoreGeometry() {
  const PrefFileItem& prefs = services_.state.AppPrefs;
  editor::Rect r = editor::editorGeometry(
      prefs.readItem(kSection, "EditCodeHeight"), prefs.readItem(kSection, "EditCodeWidth"),
      prefs.readItem(kSection, "EditCodeLeft"), prefs.readItem(kSection, "EditCodeTop"));
  std::vector<editor::Rect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect a = screen->availableGeometry();
    screens.push_back({a.x(), a.y(), a.width(), a.height()});
  }
  // Moves the primary screen to the front of the list, the order in which fitToScreens gets it.
  // With screens B and A, A being primary, the list goes from B, A to B and then to A, B. Screens
  // that mirror the primary have the same rectangle, so erase drops them too and one entry
  // remains.
  if (QScreen* primary = QGuiApplication::primaryScreen()) {
    const QRect a = primary->availableGeometry();
    std::erase(screens, editor::Rect{a.x(), a.y(), a.width(), a.height()});
    screens.insert(screens.begin(), {a.x(), a.y(), a.width(), a.height()});
  }
  r = editor::fitToScreens(r, screens);
  // The minimum is set first, so that setGeometry is already bound by it and cannot make the
  // window smaller than the design size.
  setMinimumSize(editor::kEditorDesign.width, editor::kEditorDesign.height);
  setGeometry(r.left, r.top, r.width, r.height);
}

void EditCodeWindow::storeGeometry(bool size) {
  PrefFileItem& prefs = services_.state.AppPrefs;
  // geometry() leaves out the window frame, as setGeometry in restoreGeometry does. Storing pos()
  // instead would count the frame in, and the window would drift by its thickness with each
  // reopening.
  const QRect g = geometry();
  if (size) {
    prefs.writeItemString(kSection, "EditCodeHeight", std::to_string(g.height()));
    prefs.writeItemString(kSection, "EditCodeWidth", std::to_string(g.width()));
  }
  prefs.writeItemString(kSection, "EditCodeLeft", std::to_string(g.x()));
  prefs.writeItemString(kSection, "EditCodeTop", std::to_string(g.y()));
}

void EditCodeWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  // Moves that arrive while the window is hidden are not the user's, so they do not overwrite the
  // stored place.
  if (isVisible()) storeGeometry(false);
}

void EditCodeWindow::enterEvent(QEnterEvent* event) {
  QMainWindow::enterEvent(event);
  if (services_.settings.getBool("AutoActivateCodeWindow")) {
    raise();
    activateWindow();
  }
}

// --- Filling ----------------------------------------------------------------

bool EditCodeWindow::fill(const std::string& path, editor::EditedFileKind kind) {
  // The file is read into a local page, and the members are assigned only after success. A failed
  // read therefore leaves path, kind and form matching the text still in the field.
  editor::LoadedPage page;
  if (platform::FileResult r = editor::loadPage(path, page); !r) {
    MessageModule::Message(services_.dialogs,
                           "Could not open the file \"" + platform::baseName(path) + "\".",
                           r.error, "OK", static_cast<int>(DialogIcon::Caution));
    return false;
  }
  f2_ = path;
  kind_ = kind;
  form_ = page.form;
  // The search of the page before is not this page's.
  if (findReplace_) findReplace_->close();
  TextFound = false;
  EditCodeField->setPageText(qs(page.text));
  // If the text is complete at once, Find is usable from here; otherwise the handler of the loaded
  // signal enables it later.
  FindButton->setEnabled(!EditCodeField->isLoading());
  setWindowTitle(qs(platform::baseName(path) + suffixOf(kind)));
  currentPath->setText(qs(path));
  SaveEdit->setText(kind == editor::EditedFileKind::Duplicate ? "Save..." : "Save");
  show();
  raise();
  activateWindow();
  // Cleared after the text has been set, since replacing the text can itself run the
  // modificationChanged handler and mark the page as changed.
  services_.state.codeChanged = false;
  FindNextButton->setEnabled(false);
  services_.actions.refresh();
  return true;
}

FindReplaceWindow* EditCodeWindow::findReplaceWindow() const { return findReplace_; }

bool EditCodeWindow::isChanged() const {
  // What a page still loading holds is the file's text, not the user's.
  return !EditCodeField->isLoading() && EditCodeField->document()->isModified();
}

void EditCodeWindow::logSelectionChanged() { FindNextButton->setEnabled(false); }

// --- Search -----------------------------------------------------------------

void EditCodeWindow::FindString(const QString& find, const QString& replace, bool continued,
                                bool replacing) {
  if (EditCodeField->isLoading()) return;
  const QString& text = EditCodeField->pageText();
  // The text may have become shorter since the last hit, so the start is clamped: a FoundAtChar of
  // 120 in a text of 80 characters searches from 80 and reports a miss.
  const int from = continued ? std::clamp(FoundAtChar, 0, static_cast<int>(text.size())) : 0;
  // indexOf finds an empty string at any position, so an empty search is turned into a miss here.
  const qsizetype pos = find.isEmpty() ? -1 : text.indexOf(find, from, Qt::CaseInsensitive);
  FoundText = find;
  if (pos < 0) {
    TextFound = false;
    FoundAtChar = 0;
    FindNextButton->setEnabled(false);
    notice(services_.dialogs, continued ? editor::noMoreNotice(str(find))
                                        : editor::notFoundNotice(str(find), customSearch));
    services_.actions.refresh();
    return;
  }
  EditCodeField->selectPageRange(static_cast<int>(pos), static_cast<int>(find.size()));
  // Compares what the field really selected with what was searched, which shows whether the
  // offsets into pageText still agree with the field's document. A mismatch is reported, but the
  // search still counts as a hit.
  if (EditCodeField->selectedPageText().compare(find, Qt::CaseInsensitive) != 0)
    MessageModule::Message(services_.dialogs, "An unexpected search error occurred.",
                           "You may find the match a few words earlier or later in the text.",
                           "OK", static_cast<int>(DialogIcon::Caution));
  TextFound = true;
  // Only a new search replaces; Find Next just selects. The hit is still selected in the cursor
  // taken here, which is where the replacement goes.
  if (!continued && replacing) {
    QTextCursor c = EditCodeField->textCursor();
    CodeEditField::insertPageText(c, replace);
    EditCodeField->setTextCursor(c);
  }
  FindNextButton->setEnabled(true);
  // The next search starts one character after the start of this hit, not after its end, so
  // overlapping hits are found: "aa" in "aaa" is hit at 0 and then, from 1, at 1.
  FoundAtChar = static_cast<int>(pos) + 1;
  services_.actions.refresh();
}

void EditCodeWindow::replaceAll(const QString& find, const QString& with) {
  // An empty find would match again and again at the same position, and the loop below would never
  // end.
  if (find.isEmpty() || EditCodeField->isLoading()) return;
  const QString& text = EditCodeField->pageText();
  // All ranges are collected before anything is changed, so their offsets refer to the untouched
  // text. Each step skips the whole hit, which keeps the ranges apart: "aa" in "aaaa" gives 0 and
  // 2, not 1.
  std::vector<std::pair<int, int>> ranges;
  for (qsizetype at = text.indexOf(find, 0, Qt::CaseInsensitive); at >= 0;
       at = text.indexOf(find, at + find.size(), Qt::CaseInsensitive))
    ranges.emplace_back(static_cast<int>(at), static_cast<int>(find.size()));
  EditCodeField->replacePageRanges(ranges, with);
}

FindReplaceWindow& EditCodeWindow::showFindReplace(int tab) {
  // The dialog deletes itself on closing and findReplace_ is a QPointer, so a destroyed dialog
  // reads as null here and a new one is made. One that still exists is reused with its fields.
  if (!findReplace_) findReplace_ = new FindReplaceWindow(*this, services_.actions);
  findReplace_->showOn(tab);
  return *findReplace_;
}

void EditCodeWindow::FindButton_Action() {
  if (EditCodeField->isLoading()) return;
  std::string row;
  const bool hasRow = host_.selectedRowResult(row);
  // The old currentString goes into the guess and is then overwritten by it. This happens before
  // the dialog is shown, because its constructor and its focus handling copy currentString into
  // the find field.
  currentString = qs(editor::searchGuess(services_.state.FunctionIndex,
                                         services_.settings.getBool("AddAltAttributesToOpt"),
                                         hasRow, row, str(currentString)));
  showFindReplace(-1).setReplaceSearchText(currentString);
}

// --- Saving and closing -----------------------------------------------------

editor::SaveOutcome EditCodeWindow::SaveChanges() {
  // Answering Cancelled makes a caller that tests done() keep the window open, as nothing has been
  // written.
  if (EditCodeField->isLoading()) return editor::SaveOutcome::Cancelled;
  const AppState& app = services_.state;
  editor::SaveRequest request;
  request.kind = kind_;
  request.f2 = f2_;
  request.textLf = str(EditCodeField->pageText());
  request.changed = isChanged();
  request.form = form_;
  request.webFolderPath = app.thisWebFolderPath;
  request.outputPath = app.RerozovarOutputPath;
  if (kind_ == editor::EditedFileKind::Duplicate)
    request.duplicateTop = RunPaths::duplicateTop(app.RerozovarOutputPath, app.WebFolderName,
                                                  services_.settings.getBool("CapDupWebFolderName"));
  const editor::SaveResult result =
      editor::SaveChanges(request, services_.dialogs, services_.state.ExtraCancelButton);
  // unfitAt counts UTF-8 bytes, while the field counts UTF-16 units, so the bytes before it are
  // decoded and their units counted. In "é€" with unfitAt 2, those two bytes decode to one unit,
  // and the selection starts at 1.
  if (result.unfitAt != std::string::npos) {
    // Show the character that stopped the save.
    const QString before = QString::fromUtf8(request.textLf.data(),
                                             static_cast<qsizetype>(result.unfitAt));
    const int at = static_cast<int>(before.size());
    const QString& text = EditCodeField->pageText();
    // A character stored as a surrogate pair takes two units; selecting one of them would split
    // it.
    EditCodeField->selectPageRange(at, at < text.size() && text.at(at).isHighSurrogate() ? 2 : 1);
  }
  // Only a real save makes the text unmodified. After any other outcome isChanged() answers as
  // before, so closing still asks.
  if (result.outcome == editor::SaveOutcome::Saved) EditCodeField->document()->setModified(false);
  // Brings the kept form up to date for the next SaveChanges, which passes form_ on in its
  // request. This does not depend on the outcome.
  if (result.edited.known) form_.read = result.edited;
  return result.outcome;
}

namespace {
// Unchanged counts as done because there was nothing to write, so the window may close; every
// other outcome keeps it open.
bool done(editor::SaveOutcome outcome) {
  return outcome == editor::SaveOutcome::Saved || outcome == editor::SaveOutcome::Unchanged;
}
}  // namespace

void EditCodeWindow::SaveEdit_Action() {
  // A page still loading is the file as it stands: nothing to write.
  if (!EditCodeField->isLoading() && !done(SaveChanges())) return;
  // The host hears editorDone twice on this path: with true here and with false from closeEvent,
  // so it has to accept both calls in that order.
  host_.editorDone(true);
  closing_ = true;
  close();
}

void EditCodeWindow::CancelEdit_Action() {
  if (!mayDiscard()) return;
  host_.editorDone(true);
  // After "Don't Save" the document is still modified. Without the flag, closeEvent would call
  // mayDiscard and ask the same question again.
  closing_ = true;
  close();
}

bool EditCodeWindow::mayDiscard() {
  if (!isChanged()) return true;
  const std::string name = platform::baseName(f2_);
  DialogRequest ask;
  ask.message = "Do you want to save the changes to \"" + name + "\"?";
  ask.explanation = "If you don't save, your changes will be lost.";
  ask.actionCaption = "Save";
  ask.showThird = true;
  ask.thirdCaption = "Don't Save";
  ask.showCancel = true;
  ask.icon = static_cast<int>(DialogIcon::Note);
  // A hurried Return neither writes the page nor drops the changes.
  ask.returnButton = DialogButton::Cancel;
  switch (services_.dialogs.show(ask)) {
    // Choosing Save lets the text go only if the save went through; a cancelled or failed one
    // returns false and the window stays.
    case DialogButton::Action: return done(SaveChanges());
    case DialogButton::Third: return true;
    default: return false;
  }
}

void EditCodeWindow::closeEvent(QCloseEvent* event) {
  // This question is for closes that come from elsewhere, such as the title bar. Ignoring the
  // event keeps the window and its text, and nothing below has run yet, so the host still sees the
  // editor as open.
  if (!closing_ && !mayDiscard()) {
    event->ignore();
    return;
  }
  closing_ = true;
  if (findReplace_) findReplace_->close();
  storeGeometry(true);
  host_.editorDone(false);
  host_.editorClosed();
  event->accept();
}

}  // namespace trimora::ui
