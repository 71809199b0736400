#pragma once
// The preferences window: every option of the program on five tabs
// ("Filters", "Rerozovar", "Smart Handling", "Miscellaneous", "Extra"),
// with Save, Cancel and Set Defaults below them, the help-tag switch and
// the switch between the basic and the advanced settings.
//
// Its controls show the live settings (UiServices::settings) and nothing
// else: each control is named after its setting (objectName) and bound to
// it by one binder, so a user's change goes straight into the settings;
// refresh() writes every control from the settings with signals blocked
// and recomputes what follows from them (locks, notes, help tags, the
// basic or advanced layout). The work of the buttons is the core's
// (PreferencesSession); after a change of many values at once (Cancel, Set
// Defaults, another web folder) the window replays what the changed values
// do outside the window: the main window's scope caption and Recursive
// box, the font size of its log, the caption of its code button, the name
// of the duplicate web folder.
//
// Questions come only from the user's own changes. Closing the window, by
// its close box or Esc, is Cancel; it never ends the program.

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "settings/AttributeNotes.h"
#include "settings/PreferencesSession.h"
#include "settings/SmartHandling.h"

class QTabWidget;

namespace trimora::ui {

class MainWindow;
struct UiServices;

class PrefsWindow : public QDialog {
  Q_OBJECT
 public:
  // Today's date, as the window takes it (tests give a fixed one).
  using Today = std::function<std::optional<CivilDate>()>;

  // The window is built hidden, with the settings as they were loaded.
  PrefsWindow(UiServices& services, MainWindow& main, Today today = &CivilDate::today);
  ~PrefsWindow() override;

  // Prepares the window for the current web folder and shows it on the tab
  // of the last Save, or on `tab`.
  void showPrefs(int tab = -1);

  // The three buttons (the quit path pushes Save or Cancel too).
  void save();
  void cancel();
  void setDefaults();

  // The window is open and the settings differ from those it was shown
  // with (the question at quit).
  bool hasUnsavedChanges() const;

  // The current web folder changed: its records go into the controls.
  void webFolderChanged();
  // The output folder may have moved (another disk can carry no labels):
  // label support is asked again when its path changed. The window asks
  // again each time it shows too.
  void outputFolderChanged();

  const PrefsWindowState& state() const { return window_; }
  const AttributeNotes& attributeNotes() const { return notes_; }

  // The main window's log list and code field take the chosen font size.
  void applyLogFontSize();

 signals:
  // The Smart Handling tab's "Questions and Answers" button.
  void questionsAnswersRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // PrefsWindowControls.cpp: the controls of the five tabs, the bottom
  // bar and their layouts.
  void createControls();
  QWidget* filtersTab();
  QWidget* rerozovarTab();
  QWidget* smartHandlingTab();
  QWidget* miscellaneousTab();
  QWidget* extraTab();
  QWidget* bottomBar();
  void fitToContents();

  // The binder: a control's user change goes into its setting.
  void bind();
  void userSet(std::string_view name, Settings::Value value);
  void afterUserChange(std::string_view name);
  bool askAboutUserChange(std::string_view name);
  void replayChanges(const Settings& before);
  void effectsOf(std::string_view name);

  void refresh();
  void refreshValues();
  void refreshDerived();
  void refreshHelpTags();
  void applyAdvancedMode();
  void applyToMainWindow();

  // The buttons of the tabs.
  void removeExtension();
  void removeExcludedItems();
  void excludeFiles();
  void excludeFolder();
  void restoreReturns();
  void renameDuplicate();
  void settleAttributeNotes();
  void windowBecameActive();
  void closeWindow();

  PrefsContext context();
  SinceDateContext sinceContext();
  QWidget* control(std::string_view name) const;
  template <typename W>
  W* control(std::string_view name) const {
    return qobject_cast<W*>(control(name));
  }

  UiServices& services_;
  MainWindow& main_;
  Today today_;
  PrefsWindowState window_;
  SmartModeView mainView_;  // the main window's smart-handling display
  AttributeNotes notes_;
  QTabWidget* tabs_ = nullptr;
  bool tabChanged_ = false;   // the Set Defaults button names the tab from the first change on
  bool refreshing_ = false;
  bool renameWhenJobEnds_ = false;  // the duplicate's name waits for the job's end
  // Whether files in labelsFolder_, the output folder as last asked about,
  // can carry labels.
  bool checkLabelSupport();
  std::string labelsFolderNow() const;
  std::string labelsFolder_;
  bool labelsSupported_ = true;
};

}  // namespace trimora::ui
