#pragma once
// View Code: the file of the selected log row shown as code, read-only in
// the main window's code field (the optimizer's copy, unless alt
// attributes are added while optimizing) or in the code editor, where it
// can be changed and saved. The page view finds a row's file the same way.
//
// The file a row means comes from the row itself (the run's own record of
// the file), or, for a row read back from a log, from its label by whole
// path components under the web folder or its duplicate; a label that
// leads anywhere else finds nothing. The page is decoded by its own
// character set.

#include <optional>
#include <string>

#include "editor/EditorSave.h"
#include "ui/main/MainWindowPart.h"

namespace trimora::ui {

class CodeViewPart : public MainWindowPart {
 public:
  explicit CodeViewPart(MainWindow& window);

  void ViewCodeButton_Action();

  // The selected row's file as it lies on disk, its kind for the editor
  // and what the windows call it; none, after a message, when the row
  // leads to no file or the file is missing.
  struct RowTarget {
    std::string path;
    std::string pathLabel;
    editor::EditedFileKind kind = editor::EditedFileKind::Optimized;
  };
  std::optional<RowTarget> selectedRowFile();

 private:
  void showReadOnly(const std::string& code);
};

}  // namespace trimora::ui
