/*
 * Shows the progress of work in the main window: texts, bar, counters, wheel and the Stop button.
 * Each method writes straight to the window's controls and keeps no state of its own.
 */
#include "ui/main/StatusLabelsPart.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <climits>

#include "ui/app/ElidedLabel.h"
#include "ui/app/ProgressWheel.h"
#include "ui/main/MainWindow.h"

namespace trimora::ui {

namespace {
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
// Negative values become 0 and values beyond int become INT_MAX: -5 gives 0.
int clampInt(long v) { return static_cast<int>(std::clamp<long>(v, 0, INT_MAX)); }
}  // namespace

void StatusLabelsPart::status(std::string_view text) {
  window.controls().CurrentProcessString->setText(qs(text));
}

void StatusLabelsPart::fileLabel(std::string_view text) {
  window.controls().CurrentFileString->setText(qs(text));
}

void StatusLabelsPart::progress(long value, long maximum) {
  // A maximum of 0 shows work going on without a measure.
  QProgressBar* bar = window.controls().ProgressBar1;
  // The range goes first because QProgressBar ignores a value outside its current range: 80 of 200
  // would be lost while the maximum was still 50.
  bar->setRange(0, clampInt(maximum));
  bar->setValue(clampInt(value));
}

void StatusLabelsPart::counters(std::string_view done, std::string_view total) {
  const MainWindowControls& c = window.controls();
  c.FilesProcessingNumber->setText(qs(done));
  c.FilesTotalNumber->setText(qs(total));
  c.van->setVisible(!total.empty());
}

void StatusLabelsPart::progressWheel(bool shown) {
  window.controls().ProgressWheel1->setVisible(shown);
}

void StatusLabelsPart::stopEnabled(bool enabled) {
  // The cancel keys check this button too, so disabling it also switches them off.
  window.controls().StopProcessButton->setEnabled(enabled);
}

}  // namespace trimora::ui
