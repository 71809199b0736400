#pragma once
// The program's main window: the log area, the progress and status rows,
// the function, scope and web-folder choice, the menus and their enabling,
// the help tags and the hiding of the lower part. It is built hidden with
// every control; open() runs its start-up share once the application's
// start-up has read the preferences; the other behaviour comes from its
// parts (MainWindowPart.h).
//
// Its code is split by concern: MainWindowControls.cpp makes the controls,
// MainWindowLayout.cpp lays them out, MainWindowMenus.cpp sets up the menu
// bar and the window's share of the menu state, MainWindowEnabling.cpp
// locks and unlocks the controls, MainWindowHelpTags.cpp gives the help
// tags, MainWindowLowerPart.cpp hides and shows the lower part,
// MainWindowParts.cpp lists the parts.

#include <QMainWindow>

#include <memory>
#include <vector>

#include "app/HelpTags.h"
#include "ui/app/UiServices.h"
#include "ui/main/MainWindowControls.h"
#include "ui/main/MainWindowPart.h"
#include "ui/main/MainWindowState.h"

namespace trimora::ui {

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // The window's content size at its start, also its smallest size.
  static constexpr int kDesignWidth = 670;
  static constexpr int kDesignHeight = 561;

  explicit MainWindow(UiServices& services, QWidget* parent = nullptr);
  ~MainWindow() override;

  UiServices& services() const { return services_; }
  const MainWindowControls& controls() const { return c_; }
  MainWindowState& state() { return state_; }
  const MainWindowState& state() const { return state_; }

  // The start-up's share of the window, after the application's start-up
  // read the preferences: the version label, the help-tag box from its
  // stored key, the output path, the basic or advanced controls.
  void open();

  // Call after every change of state that the enabling reads: the menu
  // items are enabled anew (the parts are told too).
  void stateChanged();
  // Call once the current web folder has changed (the web-folder menu does,
  // the one place that changes it): every part is told.
  void webFolderChanged();
  // Call once the Rerozovar Output folder has moved and the state names
  // its new place: every part is told.
  void outputFolderMoved(const std::string& from, const std::string& to);

  // The order in which the parts hear of an event: as they were added, or
  // the reverse. Every reaction reads the facts where they are kept, so
  // the two give the same window (tests tell the parts in both).
  enum class PartsOrder { AsAdded, Reversed };
  void setPartsOrder(PartsOrder order) { partsOrder_ = order; }

  // While a job runs, the update check waits or the preferences window is
  // open, the controls that start or change work are off; EnableControls gives them back as the
  // scope, Smart Handling and the log area allow. When is the enabling's
  // to say (MenuEnabling::controlsLocked, applied by applyMenuResult).
  void DisableControls();
  void EnableControls();
  void showProgress();
  // Whether they are off now (a job at work, the update check waiting, the
  // log being rebuilt, the preferences window open).
  bool controlsLocked() const;
  // How every part switches one of those controls: on only while the
  // window's state does not hold them off (MenuEnabling::controlsHeld:
  // the preferences window open, the log being rebuilt), whatever was
  // clicked; the hold's end gives them back as the log area allows.
  void setControlEnabled(QWidget* control, bool enabled);

  // The lower part: HideControls hides every control below the log area,
  // so the code field reaches the bottom of the window; ShowControls
  // brings them back.
  void HideControls();
  void ShowControls();
  bool lowerPartHidden() const;

  // "Show Advanced Settings": the folder scope's caption ("Fo&lder -" or
  // "Fo&lder") and whether the Recursive box is shown.
  void setAdvancedControls(bool shown);

  // The code field's text and what it is: the only way to fill it, so the
  // menus never judge it by the characters it holds.
  void setCodeFieldText(const QString& text, CodeFieldKind kind);
  // The only way to hide the code field.
  void hideCodeField();
  // Whenever the update/sync log leaves the code field's view (the field
  // hidden, another kind of text put in its place, a run about to start),
  // it is put aside for Show Refresh/Sync Log (MainWindowState::tempCode).
  void putUpdateLogAside();

  // The current log, which Save Current Log writes: the event log of the
  // last synchronize or refresh until a run, another web folder or
  // function, or the Hide button puts the stored log back; else the stored
  // current log of the web folder and function.
  std::string currentLog() const;

  // The help tag a control shows now ("" for none).
  QString helpTag(const QWidget* control) const;

  // What the jobs the window starts report to: every call goes to every
  // part, on the UI thread.
  RunObserver& observer();

  template <typename Part>
  Part* part() const {
    for (const auto& p : parts_)
      if (auto* found = dynamic_cast<Part*>(p.get())) return found;
    return nullptr;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class PartsObserver;

  void createControls();
  void layoutControls();
  void createMenus();
  void installHelpTags();
  void installParts();
  template <typename Part>
  void addPart() {
    parts_.push_back(std::make_unique<Part>(*this));
  }
  // Calls tell(part) for every part, in the parts' order.
  template <typename Tell>
  void tellParts(Tell&& tell) const {
    if (partsOrder_ == PartsOrder::Reversed)
      for (auto p = parts_.rbegin(); p != parts_.rend(); ++p) tell(**p);
    else
      for (const auto& p : parts_) tell(*p);
  }

  void fillMenuState(MenuState& s) const;
  HelpTagState helpTagState() const;
  void applyMenuResult(const MenuEnabling& result);
  void triangleToggled(bool expanded);

  UiServices& services_;
  MainWindowControls c_;
  MainWindowState state_;
  std::vector<std::unique_ptr<MainWindowPart>> parts_;
  std::unique_ptr<PartsObserver> observer_;
  PartsOrder partsOrder_ = PartsOrder::AsAdded;
  bool controlsLocked_ = false;  // as last applied, to act on a change only
};

}  // namespace trimora::ui
