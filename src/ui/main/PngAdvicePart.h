#pragma once
// After an optimize run over the entire web folder that met many PNG
// images at "Level 2", with Smart Handling off: the advice to try "Level 3"
// (ui/guidance/PNGlevel), given once. Its answer is stored as "false" under
// [Starting Up] "LevelMessage" in the preferences text.

#include <QObject>

#include "ui/main/MainWindowPart.h"

namespace trimora::ui {

class PngAdvicePart : public QObject, public MainWindowPart {
 public:
  explicit PngAdvicePart(MainWindow& window);

  // Whether the advice is due after a run that reported this.
  bool adviceDue(const RunEndReport& report) const;

  void runEnded(const RunEndReport& report) override;
  void finished() override;

 private:
  bool due_ = false;
  long long percent_ = 0;
};

}  // namespace trimora::ui
