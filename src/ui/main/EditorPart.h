#pragma once
// The main window's share of the code editor: it makes the editor when a
// page is to be edited (a closed editor is gone, the next page opens a new
// one), gives the editor what it needs of the main window (the selected
// row, the View Code and Hide buttons, the page view), and brings the main
// window to the front when the mouse enters it while the editor shows and
// "Auto-activate by mouseover" is on.

#include <QPointer>

#include <memory>
#include <string>

#include "editor/EditorSave.h"
#include "ui/editor/EditCodeWindow.h"
#include "ui/main/MainWindowPart.h"

class QObject;

namespace trimora::ui {

class EditorPart : public MainWindowPart, private EditCodeWindow::Host {
 public:
  explicit EditorPart(MainWindow& window);
  ~EditorPart() override;

  // The editor now; nullptr when none is open.
  EditCodeWindow* editor() const { return editor_; }
  // Fills the editor with the file and shows it, making the editor first
  // when none is open. False (after a message) when the file cannot be read.
  bool editFile(const std::string& path, editor::EditedFileKind kind);
  // Closes the editor, first asking about a changed text; false when the
  // user keeps it open (the quit then stops).
  bool closeEditor();
  // A page of the moved folder open in the editor is that page at its new place.
  void outputFolderMoved(const std::string& from, const std::string& to) override;

 private:
  void viewPage() override;
  bool selectedRowResult(std::string& result) const override;
  void editorDone(bool hideButtonToo) override;
  void editorClosed() override;

  QPointer<EditCodeWindow> editor_;
  QPointer<EditCodeWindow> closed_;  // closed, deleted by the event loop
  std::unique_ptr<QObject> mouseWatch_;
};

}  // namespace trimora::ui
