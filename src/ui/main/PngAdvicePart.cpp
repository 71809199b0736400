#include "ui/main/PngAdvicePart.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTimer>

#include "text/Text.h"
#include "ui/guidance/PNGlevel.h"
#include "ui/main/MainWindow.h"
#include "ui/main/WebFolderMenuAccess.h"

namespace trimora::ui {

PngAdvicePart::PngAdvicePart(MainWindow& w) : QObject(&w), MainWindowPart(w) {}

bool PngAdvicePart::adviceDue(const RunEndReport& report) const {
  const UiServices& s = window.services();
  const MainWindowControls& c = window.controls();
  // A stored "false" (any letter case) says it was given; anything else wants it.
  if (text::equalsCI(s.state.AppPrefs.readItem("Starting Up", "LevelMessage"), "false")) return false;
  return report.offerPngAdvice && report.hasPNGs && c.SelectWebFolder->isChecked() &&
         !s.settings.getBool("CompressVeryHigh") && !s.settings.getBool("CompressLow") &&
         !c.SmartHandlingOn->isChecked();
}

void PngAdvicePart::runEnded(const RunEndReport& report) {
  due_ = adviceDue(report);
  percent_ = report.totalWebPercent;
}

void PngAdvicePart::finished() {
  if (!due_) return;
  due_ = false;
  // Once the run has really ended, so that "Try It" can start the next one.
  QTimer::singleShot(0, this, [this] {
    offerPngLevel(window.services().state, &window, percent_, [this](auto adjust) {
      return startProcess(window, std::move(adjust));
    });
  });
}

}  // namespace trimora::ui
