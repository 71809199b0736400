#pragma once
// "Relocate Rerozovar Output Folder...": the output folder moved into a
// folder the user chooses on the same file system, and its new path taken
// only once it has really moved.

#include "ui/main/MainWindowPart.h"

namespace trimora::ui {

class OutputFolderPart : public MainWindowPart {
 public:
  explicit OutputFolderPart(MainWindow& window);

  void RelocateOutputFolder();
};

}  // namespace trimora::ui
