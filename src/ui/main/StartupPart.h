#pragma once
// The main window's start-up, after the application's start-up has read
// the preferences and open() has run: the stored keys applied (connection
// options, the notices' flags, the window's geometry fitted to a screen,
// the viewers' places, the column widths, the scope and the function),
// then either the first-run wizard (no web folder yet: the window stays
// hidden, no job starts) or the normal start: the window shown and the
// duplicate of the current web folder built on its own thread with the
// controls off. When the job has ended, whatever its outcome, the start-up
// goes on: the update check at launch is armed, the current web folder's
// records applied, the output path and the hint shown. Nothing waits in a
// loop; the rest runs from the job's end.

#include <functional>

#include <QRect>
#include <QList>
#include <QSize>

class QMainWindow;

#include "ui/main/FirstRunWizard.h"
#include "ui/main/MainWindowPart.h"

namespace trimora {
struct DuplicateJobResult;
struct StoredMainWindow;
}

namespace trimora::ui {

// What the window adds around its content (the menu bar): the stored
// height and width are the content's, as the layout's 670 by 561 are.
QSize aroundContent(QMainWindow& window);

class StartupPart : public MainWindowPart {
 public:
  explicit StartupPart(MainWindow& window);

  // The wizard shown on a first run (default: the stand-in).
  void setFirstRunWizard(FirstRunWizard* wizard) { wizard_ = wizard ? wizard : &noWizard_; }
  // The update check at launch, armed a moment after the start-up's
  // duplicate when CheckUpdate and DirectConnect are on (default: the
  // update part's check).
  void setUpdateCheckAtStartup(std::function<void()> check) { updateCheck_ = std::move(check); }

  // The whole start-up; `done` runs once it has finished.
  void startUp(std::function<void()> done = {});
  // The normal start from the duplicate on (the wizard's Finish uses it):
  // the window shown, the duplicate built, then the rest of the start-up;
  // afterDuplicate sees the job's result first.
  void startNormally(std::function<void(const DuplicateJobResult&)> afterDuplicate = {});

  bool hasStartedUp() const { return startedUp_; }
  // The stored keys have been read into the window: from now on the quit
  // writes them back.
  bool keysRead() const { return keysRead_; }

 private:
  void applyStoredKeys(const StoredMainWindow& stored);
  void duplicateEnded(const DuplicateJobResult& result);
  void finish();  // function, output path, hint, records, opened

  NoFirstRunWizard noWizard_;
  FirstRunWizard* wizard_ = &noWizard_;
  std::function<void()> updateCheck_;
  std::function<void()> done_;
  std::function<void(const DuplicateJobResult&)> afterDuplicate_;
  bool startedUp_ = false;
  bool keysRead_ = false;
};

}  // namespace trimora::ui
