#pragma once
// The application's menu items: one named QAction per item (the item's
// name is its objectName, its caption keeps the "&" of its mnemonic, its
// shortcut is the standard key where Qt has one), shared by every window
// whose menu bar shows the item, and the menu bars built from them.
//
// A chosen item goes to the handler that the front window set for it,
// else to the application's handler; the edit items of a text field go to
// the focused field. An item is enabled only when the enabling rule
// (app/MenuEnabling) allows it now and something will carry it out, so an
// item whose handler does not exist yet stays disabled.
//
// The enabling is applied again before a menu opens, when the focus or the
// front window changes, when a job starts or ends, and whenever a window
// calls refresh() after a change of its state.

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/MenuEnabling.h"

class QAction;
class QMenuBar;
class QWidget;

namespace trimora::ui {

class JobRunner;

// The three menu bars: the main one (main window, and any window without
// a bar of its own that wants one), the preferences window's and the code
// editor's.
// OtherWindow: the main bar as the windows without a bar of their own show
// it (addMainMenuBar).
enum class MenuBarKind { Main, Preferences, CodeEditor, OtherWindow };

// The keys of an item of the main bar, as its QAction has them: the
// desktop's standard keys and the designed Ctrl key ("EditFindNext": F3 and
// Ctrl+G); none for a name the bar does not have.
QList<QKeySequence> menuItemKeys(std::string_view name);

class Actions : public QObject {
  Q_OBJECT
 public:
  explicit Actions(JobRunner& jobs, QObject* parent = nullptr);
  ~Actions() override;

  // The item of that name as the bar shows it (a bar whose item differs in
  // caption has its own QAction of the same name); nullptr for a name the
  // bar does not have.
  QAction* action(std::string_view name, MenuBarKind bar = MenuBarKind::Main) const;
  // Every item, variants included.
  std::vector<QAction*> all() const;

  // A new menu bar of that kind, owned by `window` (set it with
  // QMainWindow::setMenuBar or QLayout::setMenuBar).
  QMenuBar* buildMenuBar(MenuBarKind kind, QWidget* window);
  // Gives a window that has no bar of its own the main bar, so that the
  // program's windows offer the way back to a hidden main window (Open
  // Main Window) and Quit, and registers it (FrontWindow::Other). Modal
  // questions and small dialogs (About, notices, sheets, Find) get none:
  // they are only registered.
  // The window grows by the bar's height: its contents keep their room.
  // Call it once the window's layout is set.
  void addMainMenuBar(QWidget* window);
  // Whether the window's own menu bar offers Open Main Window.
  bool leadsToMainWindow(const QWidget* window) const;

  // A top-level window of the program and what it is; its being in front
  // decides the enabling and which handlers run. Showing and hiding it
  // refreshes the enabling.
  void registerWindow(QWidget* window, FrontWindow kind);
  // The handler of an item while `window` is in front; with window
  // nullptr the application's handler, used when the front window has
  // none. Replaces an earlier handler.
  void setHandler(std::string_view item, std::function<void()> handler, QWidget* window = nullptr);
  // The shown window of that kind, else nullptr.
  QWidget* shownWindow(FrontWindow kind) const;
  // Adds a window's share of the state each time the enabling is computed.
  void addStateSource(QObject* owner, std::function<void(MenuState&)> fill);

  // Drops a window's registration, handlers and state sources (before it
  // is taken apart).
  void forget(QObject* owner);

  // Computes the enabling from the current state and applies it.
  void refresh();
  const MenuEnabling& current() const { return current_; }
  // What the windows may do now, from the state as it is at this moment.
  const MenuEnabling& now();
  FrontWindow frontKind() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  // After every refresh (the main window's Stop button follows it).
  void applied(const trimora::MenuEnabling& result);

 private:
  struct Registered {
    QPointer<QWidget> window;
    FrontWindow kind;
  };
  struct Handler {
    bool application = false;
    QPointer<QWidget> window;
    std::function<void()> run;
  };
  struct Source {
    QPointer<QObject> owner;
    std::function<void(MenuState&)> fill;
  };

  void dispatch(const QString& item);
  const Handler* handlerFor(const QString& item) const;
  QWidget* front() const;
  QWidget* editFocus() const;
  MenuState collectState() const;
  void applyOnce();

  JobRunner& jobs_;
  std::vector<std::unique_ptr<QAction>> owned_;
  std::map<std::pair<MenuBarKind, std::string>, QAction*, std::less<>> byBar_;
  std::vector<Registered> windows_;
  QPointer<QWidget> lastFront_;
  QPointer<QWidget> menuWindow_;  // whose bar has a menu open
  QPointer<QWidget> beforeMenuBar_;  // the focus before a menu bar took it
  std::map<QString, std::vector<Handler>> handlers_;  // by item name
  std::vector<Source> sources_;
  MenuEnabling current_;
  bool refreshing_ = false;
  bool again_ = false;
};

}  // namespace trimora::ui
