#pragma once
// The Manage menu's duplicate-folder commands: "Synchronize Duplicate Web
// Folder with the Original" and "Refresh Duplicate Web Folder". Each starts
// the duplicate-folder job in its mode through the job runner; the job
// writes its event log into the code field and, after a synchronize that
// left files to optimize, may ask for an optimize run over the web folder.

#include "ui/main/MainWindowPart.h"

namespace trimora {
struct DuplicateJobResult;
}

namespace trimora::ui {

class DuplicateCommandsPart : public MainWindowPart {
 public:
  explicit DuplicateCommandsPart(MainWindow& window);

  void Synchronize();
  void Refresh();

 private:
  void start(bool synchronize);
  void jobEnded(const DuplicateJobResult& result);
};

}  // namespace trimora::ui
