#pragma once
// "Try a Higher PNG Compression Level": offered once, after an optimize run
// over the whole web folder that met many PNG images at Level 2. It shows
// the percentage the run saved; "Try It" (Return) starts the run again
// with Level 3 in that run's own settings snapshot, "Cancel" (Escape) only
// dismisses it. Neither changes the level of later runs.
//
// After a run, when the advice applies:
//   offerPngLevel(services.state, &mainWindow, report.totalWebPercent,
//                 [&](auto adjust) { return /* the Select/Start run, with adjust */; });

#include <QDialog>

#include <functional>

#include "settings/Settings.h"

namespace trimora {
struct AppState;
}

namespace trimora::ui {

// Starts a run as the Select/Start button does, with adjustSnapshot
// applied to that run's snapshot only; false when the run did not start.
using StartRunWith = std::function<bool(std::function<void(Settings&)> adjustSnapshot)>;

class PNGlevel : public QDialog {
  Q_OBJECT
 public:
  PNGlevel(long long totalWebPercent, StartRunWith startRun, QWidget* parent = nullptr);

  // The advice with the percentage in place of its placeholder.
  static QString adviceText(long long totalWebPercent);

 private:
  void PushButton1_Action();

  StartRunWith startRun_;
};

// Shows the advice modally and then stores "false" under [Starting Up]
// "LevelMessage" in the preferences text, so that it is not offered again.
void offerPngLevel(AppState& state, QWidget* parent, long long totalWebPercent,
                   StartRunWith startRun);

}  // namespace trimora::ui
