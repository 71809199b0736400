#include "ui/app/Actions.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "ui/app/JobRunner.h"
#include "ui/app/ViewerEditing.h"

namespace trimora::ui {

namespace {

using Key = QKeySequence::StandardKey;

// One item of a menu: its name, caption and shortcut as designed ("Ctrl+L";
// "" for none), and the standard key that stands for it, if any. A caption
// "-" is a separator line.
struct Item {
  const char* name;
  const char* caption;
  const char* shortcut = "";
  Key standard = QKeySequence::UnknownKey;
};
struct Menu {
  const char* name;
  const char* title;
  std::vector<Item> items;
};

// The edit items that read the same in every bar that has them.
const Item kCut{"EditCut", "Cu&t", "Ctrl+X", QKeySequence::Cut};
const Item kCopy{"EditCopy", "&Copy", "Ctrl+C", QKeySequence::Copy};
const Item kPaste{"EditPaste", "&Paste", "Ctrl+V", QKeySequence::Paste};
const Item kClear{"EditClear", "Cle&ar"};
const Item kSelectAll{"EditSelectAll", "Select &All", "Ctrl+A", QKeySequence::SelectAll};
const Item kFind{"EditFind", "&Find...", "Ctrl+F", QKeySequence::Find};

const std::vector<Menu>& menusOf(MenuBarKind bar) {
  // The main bar. The Mac's application menu has no place on Linux: About
  // and Check for Update sit in the Help menu, Preferences in the Edit menu
  // and Quit in the File menu.
  static const std::vector<Menu> kMain = {
      {"FileMenu", "&File",
       {{"FileOpenMainWindow", "Open Main Window", "Ctrl+O", QKeySequence::Open},
        {"FileCloseMainWindow", "Close Main Window", "Ctrl+W", QKeySequence::Close},
        {"FileMenuLine", "-"},
        {"FileOpenLogwithTextEdit", "Open History Log with &Text Editor", "Ctrl+L"},
        {"FilePurgeLog", "Sa&ve and/or Clear History Log..."},
        {"UntitledItem", "-"},
        {"FileSaveCurrentLog", "Save &Current Rerozovar Log...", "Ctrl+S", QKeySequence::Save},
        {"UntitledMenu15", "-"},
        {"FilePrintManual", "&Print Manual...", "Ctrl+P", QKeySequence::Print},
        {"UntitledMenu14", "-"},
        {"FileQuit", "Quit Trimora", "Ctrl+Q", QKeySequence::Quit}}},
      {"EditMenu", "&Edit",
       {kCut, kCopy, kPaste, kClear,
        {"UntitledMenu12", "-"},
        kSelectAll,
        {"UntitledMenu11", "-"},
        kFind,
        {"EditFindNext", "Fi&nd Next...", "Ctrl+G", QKeySequence::FindNext},
        {"EditMenuLine", "-"},
        {"EditPreferences", "Preferences...", "Ctrl+,", QKeySequence::Preferences}}},
      {"ConfigureMenu", "&Configure",
       {{"ConfigureAddWebFolder", "&Add Web Folder to Web Folder Menu..."},
        {"ConfigureRemoveWebFolder", "&Remove Web Folder from Web Folder Menu..."},
        {"UntitledMenu9", "-"},
        {"ConfigureApplyCustomLabeltoCurrentWebFolder", "Apply Custom Label to Current &Web Folder..."},
        {"ConfigureMoveWebFoldersinWebFolderMenu", "&Move Web Folders in Web Folder Menu..."},
        {"ConfigureSortWebFoldersinWebFolderMenu", "&Sort Web Folders in Web Folder Menu"},
        {"UntitledMenu8", "-"},
        {"ConfigureChangeLocationofRerozovarOutputFolder", "Re&locate Rerozovar Output Folder..."},
        {"UntitledMenu7", "-"},
        {"ConfigureUndoDontShowMessageCommands", "&Undo 'Don't Show Message Again' Settings"},
        {"ConfigureResetPreferencesFile", "R&eset Configuration..."}}},
      {"ManageMenu", "&Manage",
       {{"ExtraSynchronizeDuplicateWebFolder", "&Synchronize Duplicate Web Folder with the Original",
         "Ctrl+Y"},
        {"UntitledSeparator0", "-"},
        {"ExtraRefreshDuplicateWebFolder", "&Refresh Duplicate Web Folder"},
        {"UntitledItem", "-"},
        {"ExtraShowUpdateSyncLog", "Show Refresh/Sync &Log"},
        {"ExtraMenuLine2", "-"},
        {"ExtraOptions", "&Options..."}}},
      {"HelpMenu", "&Help ",
       {{"HelpQuickStart", "&Quick Start"},
        {"HelpShowManual", "&Manual", "F1", QKeySequence::HelpContents},
        {"UntitledMenu1", "-"},
        {"HelpCustomerSupport", "&Product Support..."},
        {"InfoMenuLine", "-"},
        {"AppleCheckforUpdate", "&Check for Update..."},
        {"AppleAboutTMR", "A&bout Trimora..."}}},
  };
  static const std::vector<Menu> kPreferences = {
      {"EditMenu", "&Edit",
       {{"EditUndo", "&Undo", "Ctrl+Z", QKeySequence::Undo},
        {"UntitledMenu1", "-"},
        kCut, kCopy, kPaste,
        {"EditClear", "&Delete"},
        {"UntitledMenu0", "-"},
        kSelectAll}},
  };
  // The code editor's File menu also holds the way back to a closed main
  // window and Quit, which the Mac's application menu gave every window.
  static const std::vector<Menu> kCodeEditor = {
      {"FileMenu", "&File",
       {{"FileSave", "&Save", "Ctrl+S", QKeySequence::Save},
        {"FileMenuLine", "-"},
        {"FileOpenMainWindow", "Open Main Window", "Ctrl+O", QKeySequence::Open},
        {"FileQuit", "Quit Trimora", "Ctrl+Q", QKeySequence::Quit}}},
      {"EditMenu", "&Edit",
       {kCut, kCopy, kPaste, kClear,
        {"UntitledMenu0", "-"},
        kSelectAll,
        {"UntitledSeparator", "-"},
        kFind,
        {"EditFindNext", "Find Next", "Ctrl+G", QKeySequence::FindNext},
        {"EditReplace", "Replace..."}}},
  };
  // The main bar as another window shows it: Ctrl+W closes that window
  // (the window's own shortcut), so Close Main Window has no key there.
  static const std::vector<Menu> kOther = [] {
    std::vector<Menu> menus = kMain;
    for (Menu& menu : menus)
      for (Item& item : menu.items)
        if (std::string_view(item.name) == "FileCloseMainWindow") {
          item.shortcut = "";
          item.standard = QKeySequence::UnknownKey;
        }
    return menus;
  }();
  switch (bar) {
    case MenuBarKind::Preferences: return kPreferences;
    case MenuBarKind::CodeEditor: return kCodeEditor;
    case MenuBarKind::OtherWindow: return kOther;
    case MenuBarKind::Main: break;
  }
  return kMain;
}

constexpr MenuBarKind kBars[] = {MenuBarKind::Main, MenuBarKind::Preferences,
                                 MenuBarKind::CodeEditor, MenuBarKind::OtherWindow};

bool isSeparator(const Item& item) { return std::string_view(item.caption) == "-"; }

// The standard key's bindings on this desktop, and the designed Ctrl key
// when the desktop binds the command to other keys only.
QList<QKeySequence> shortcutsOf(const Item& item) {
  QList<QKeySequence> keys;
  if (item.standard != QKeySequence::UnknownKey) keys = QKeySequence::keyBindings(item.standard);
  if (*item.shortcut) {
    const QKeySequence designed(QString::fromLatin1(item.shortcut), QKeySequence::PortableText);
    if (!keys.contains(designed)) keys.append(designed);
  }
  return keys;
}

// The focused text field's share of the state, and its edit commands.
template <typename Field>
TextFocus documentFocus(const Field* field) {
  return {.present = true,
          .readOnly = field->isReadOnly(),
          .hasSelection = field->textCursor().hasSelection(),
          .canUndo = field->document()->isUndoAvailable()};
}

TextFocus textFocus(QWidget* w) {
  TextFocus f;
  if (auto* v = w ? dynamic_cast<ViewerEditing*>(w->window()) : nullptr; v && v->viewerHasFocus(w)) {
    f.present = true;
    f.viewer = true;
  } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
    f.present = true;
    f.readOnly = line->isReadOnly();
    f.hasSelection = line->hasSelectedText();
    f.canUndo = line->isUndoAvailable();
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
    f = documentFocus(plain);
  } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
    f = documentFocus(rich);
  }
  return f;
}

template <typename Field>
void editText(Field* field, const QString& item) {
  if (item == "EditUndo") field->undo();
  else if (item == "EditCut") field->cut();
  else if (item == "EditCopy") field->copy();
  else if (item == "EditPaste") field->paste();
  else if (item == "EditSelectAll") field->selectAll();
  else if (item == "EditClear") {
    if constexpr (std::is_same_v<Field, QLineEdit>) field->del();
    else field->textCursor().removeSelectedText();
  }
}

// A window the user sees as one: not a menu, tooltip or other popup.
bool onScreenWindow(const QWidget* w) {
  switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
      return true;
    default:
      return false;
  }
}

void editFocusedField(QWidget* w, const QString& item) {
  if (auto* v = w ? dynamic_cast<ViewerEditing*>(w->window()) : nullptr; v && v->viewerHasFocus(w))
    v->viewerEdit(item);
  else if (auto* line = qobject_cast<QLineEdit*>(w)) editText(line, item);
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) editText(plain, item);
  else if (auto* rich = qobject_cast<QTextEdit*>(w)) editText(rich, item);
}

}  // namespace

QList<QKeySequence> menuItemKeys(std::string_view name) {
  for (const Menu& menu : menusOf(MenuBarKind::Main))
    for (const Item& item : menu.items)
      if (std::string_view(item.name) == name) return shortcutsOf(item);
  return {};
}

Actions::Actions(JobRunner& jobs, QObject* parent) : QObject(parent), jobs_(jobs) {
  for (MenuBarKind bar : kBars) {
    for (const Menu& menu : menusOf(bar)) {
      for (const Item& item : menu.items) {
        if (isSeparator(item)) continue;
        // Share the main bar's item where this bar's item reads the same.
        QAction* shared = nullptr;
        for (MenuBarKind other : kBars) {
          QAction* a = action(item.name, other);
          if (a && a->text() == QString::fromUtf8(item.caption) && a->shortcuts() == shortcutsOf(item))
            shared = a;
        }
        if (!shared) {
          auto owned = std::make_unique<QAction>(QString::fromUtf8(item.caption));
          shared = owned.get();
          shared->setObjectName(QString::fromLatin1(item.name));
          shared->setShortcuts(shortcutsOf(item));
          const QString name = shared->objectName();
          connect(shared, &QAction::triggered, this, [this, name] { dispatch(name); });
          owned_.push_back(std::move(owned));
        }
        byBar_[{bar, item.name}] = shared;
      }
    }
  }
  // The Options item of the Manage menu is never shown.
  action("ExtraOptions")->setVisible(false);

  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now && !qobject_cast<QMenuBar*>(now) && !qobject_cast<QMenu*>(now)) beforeMenuBar_ = now;
    if (now) {
      QWidget* window = now->window();
      for (const Registered& r : windows_)
        if (r.window == window) lastFront_ = window;
    }
    refresh();
  });
  connect(&jobs_, &JobRunner::busyChanged, this, [this] { refresh(); });
  refresh();
}

Actions::~Actions() = default;

QAction* Actions::action(std::string_view name, MenuBarKind bar) const {
  auto it = byBar_.find(std::pair(bar, std::string(name)));
  return it == byBar_.end() ? nullptr : it->second;
}

std::vector<QAction*> Actions::all() const {
  std::vector<QAction*> out;
  for (const auto& a : owned_) out.push_back(a.get());
  return out;
}

QMenuBar* Actions::buildMenuBar(MenuBarKind kind, QWidget* window) {
  auto* bar = new QMenuBar(window);
  for (const Menu& design : menusOf(kind)) {
    QMenu* menu = bar->addMenu(QString::fromUtf8(design.title));
    menu->setObjectName(QString::fromLatin1(design.name));
    for (const Item& item : design.items) {
      if (isSeparator(item)) menu->addSeparator()->setObjectName(QString::fromLatin1(item.name));
      else menu->addAction(action(item.name, kind));
    }
    // A menu opened in a window's bar makes that window the front one,
    // whether or not the desktop has activated it yet; that lasts until the
    // chosen item has run.
    connect(menu, &QMenu::aboutToShow, this, [this, window] {
      menuWindow_ = window;
      refresh();
    });
    connect(menu, &QMenu::aboutToHide, this, [this] {
      QTimer::singleShot(0, this, [this] {
        menuWindow_ = nullptr;
        refresh();
      });
    });
  }
  return bar;
}

void Actions::addMainMenuBar(QWidget* window) {
  QMenuBar* bar = buildMenuBar(MenuBarKind::OtherWindow, window);
  if (auto* main = qobject_cast<QMainWindow*>(window)) main->setMenuBar(bar);
  else if (QLayout* layout = window->layout()) layout->setMenuBar(bar);
  const int grow = bar->sizeHint().height();
  if (window->minimumHeight() == window->maximumHeight()) {
    window->setFixedHeight(window->height() + grow);
  } else {
    if (window->minimumHeight() > 0) window->setMinimumHeight(window->minimumHeight() + grow);
    window->resize(window->width(), window->height() + grow);
  }
  registerWindow(window, FrontWindow::Other);
}

bool Actions::leadsToMainWindow(const QWidget* window) const {
  const QAction* open = action("FileOpenMainWindow");
  for (const QMenuBar* bar : window->findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly))
    for (const QAction* menu : bar->actions())
      if (menu->menu() && menu->menu()->actions().contains(open)) return true;
  return false;
}

void Actions::registerWindow(QWidget* window, FrontWindow kind) {
  windows_.push_back({window, kind});
  if (!lastFront_) lastFront_ = window;
  window->installEventFilter(this);
  // F1 opens the manual and Ctrl+Q quits from every window, whether its
  // bar has the item or not (the preferences window's and the small
  // windows' have not).
  for (const char* everywhere : {"HelpShowManual", "FileQuit"})
    if (QAction* a = action(everywhere)) window->addAction(a);
  // Ctrl+W closes the window it is pressed in, with a menu bar or without;
  // in the main window and the wizard, whose bar is the main one, it is
  // Close Main Window's own key.
  if (kind != FrontWindow::Main && kind != FrontWindow::Welcome &&
      !window->findChild<QShortcut*>("CloseWindowShortcut", Qt::FindDirectChildrenOnly)) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Close);
    const QKeySequence ctrlW(Qt::CTRL | Qt::Key_W);
    if (!keys.contains(ctrlW)) keys.append(ctrlW);
    auto* close = new QShortcut(window);
    close->setObjectName("CloseWindowShortcut");
    close->setKeys(keys);
    connect(close, &QShortcut::activated, window, [window] { window->close(); });
  }
}

QWidget* Actions::shownWindow(FrontWindow kind) const {
  for (const Registered& r : windows_)
    if (r.window && r.kind == kind && r.window->isVisible()) return r.window;
  return nullptr;
}

bool Actions::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show || event->type() == QEvent::Hide) refresh();
  return QObject::eventFilter(watched, event);
}

void Actions::setHandler(std::string_view item, std::function<void()> handler, QWidget* window) {
  auto& list = handlers_[QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size()))];
  std::erase_if(list, [&](const Handler& h) {
    return window ? h.window == window : h.application;
  });
  list.push_back({window == nullptr, window, std::move(handler)});
  refresh();
}

void Actions::addStateSource(QObject* owner, std::function<void(MenuState&)> fill) {
  sources_.push_back({owner, std::move(fill)});
}

void Actions::forget(QObject* owner) {
  std::erase_if(windows_, [&](const Registered& r) { return !r.window || r.window == owner; });
  std::erase_if(sources_, [&](const Source& s) { return !s.owner || s.owner == owner; });
  for (auto& [item, list] : handlers_)
    std::erase_if(list, [&](const Handler& h) { return !h.application && (!h.window || h.window == owner); });
  if (lastFront_ == owner) lastFront_ = nullptr;
  if (auto* w = qobject_cast<QWidget*>(owner)) w->removeEventFilter(this);
  // A window taken apart while it is the active one still loses the focus
  // in its QWidget destructor, which refreshes the menus: by then the
  // window's own slots must no longer be reached.
  disconnect(this, nullptr, owner, nullptr);
}

QWidget* Actions::editFocus() const {
  // A menu bar opened from the keyboard (Alt+E) takes the focus for its
  // walk, and so does its menu: the edit items are still those of the
  // field, or the viewer, the focus came from.
  QWidget* w = QApplication::focusWidget();
  if ((qobject_cast<QMenuBar*>(w) || qobject_cast<QMenu*>(w)) && beforeMenuBar_ &&
      beforeMenuBar_->isVisible())
    return beforeMenuBar_;
  return w;
}

QWidget* Actions::front() const {
  if (menuWindow_) return menuWindow_;
  QWidget* active = QApplication::activeWindow();
  for (const Registered& r : windows_)
    if (active && active->isVisible() && r.window == active) return active;
  // A window that has gone is in front no longer: the main window is, when shown.
  if (lastFront_ && !lastFront_->isVisible())
    for (const Registered& r : windows_)
      if (r.window && r.kind == FrontWindow::Main && r.window->isVisible()) return r.window;
  return lastFront_;
}

FrontWindow Actions::frontKind() const {
  QWidget* w = front();
  for (const Registered& r : windows_)
    if (w && r.window == w) return r.kind;
  return FrontWindow::Other;
}

MenuState Actions::collectState() const {
  MenuState s;
  s.front = frontKind();
  s.busy = jobs_.busy();
  for (const Registered& r : windows_) {
    if (!r.window || !r.window->isVisible()) continue;
    if (r.kind == FrontWindow::Main) s.mainWindowVisible = true;
    if (r.kind == FrontWindow::Preferences) s.prefsWindowVisible = true;
    if (r.kind == FrontWindow::Welcome) s.welcomeVisible = true;
  }
  s.questionShown = QApplication::activeModalWidget() != nullptr;
  // Every window on screen besides the main window, whatever it is: the
  // last one to go with the main window closed ends the program.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || !onScreenWindow(w)) continue;
    if (std::any_of(windows_.begin(), windows_.end(), [w](const Registered& r) {
          return r.window == w && r.kind == FrontWindow::Main;
        }))
      continue;
    ++s.otherWindowsVisible;
    if (leadsToMainWindow(w)) s.otherWindowLeadsBack = true;
  }
  for (const Source& source : sources_)
    if (source.owner) source.fill(s);
  s.focus = textFocus(editFocus());
  return s;
}

const Actions::Handler* Actions::handlerFor(const QString& item) const {
  auto it = handlers_.find(item);
  if (it == handlers_.end()) return nullptr;
  QWidget* w = front();
  const Handler* application = nullptr;
  for (const Handler& h : it->second) {
    if (!h.application && h.window && h.window == w) return &h;
    if (h.application) application = &h;
  }
  return application;
}

const MenuEnabling& Actions::now() {
  refresh();
  return current_;
}

void Actions::refresh() {
  // Applying the result may move the focus, which asks again: that turn
  // runs once this one is done.
  if (refreshing_) {
    again_ = true;
    return;
  }
  refreshing_ = true;
  do {
    again_ = false;
    applyOnce();
  } while (again_);
  refreshing_ = false;
}

void Actions::applyOnce() {
  current_ = menuEnabling(collectState());
  for (const auto& [key, a] : byBar_) {
    const QString name = a->objectName();
    a->setEnabled(current_.isEnabled(key.second) &&
                  (current_.performedByTextField(key.second) || handlerFor(name)));
  }
  action("FileSaveCurrentLog")->setText(QString::fromUtf8(current_.saveCurrentLogCaption));
  emit applied(current_);
}

void Actions::dispatch(const QString& item) {
  // The state may have moved on since the item was last enabled.
  refresh();
  const std::string name = item.toStdString();
  if (!current_.isEnabled(name)) return;
  if (current_.performedByTextField(name)) {
    editFocusedField(editFocus(), item);
  } else if (const Handler* h = handlerFor(item)) {
    auto run = h->run;  // the handler may replace itself
    run();
  }
  refresh();
}

}  // namespace trimora::ui
