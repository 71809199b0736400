#pragma once
// The code editor: one page of the web folder, its duplicate or the output
// folder, edited as text, searched, replaced and saved back (the only
// window that writes into the web folder). The main window fills it with
// fill() and shows it; closing destroys it (WA_DeleteOnClose), so the next
// page opens a fresh one, which reads its stored size and place again.
//
// Its size and place live in the preferences text ("EditCodeLeft",
// "EditCodeTop" when it moves; all four "EditCode..." keys when it
// closes). A changed text is never dropped without a question: Cancel and
// the close button ask first, and a Save that was cancelled or failed
// keeps the window open with its text. A page still loading, or one the
// user has not changed, holds no change of the user's: it closes without a
// question, and Save writes nothing to it. Nothing searches or changes a
// page before it has loaded (Find, Find Next and Replace wait for it).
//
// The path label shows the edited file's whole path.

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <string>

#include "editor/EditorSave.h"
#include "ui/app/UiServices.h"

class QLabel;
class QPushButton;

namespace trimora::ui {

class CodeEditField;
class FindReplaceWindow;

class EditCodeWindow : public QMainWindow {
  Q_OBJECT
 public:
  // What the editor needs of the main window.
  class Host {
   public:
    virtual ~Host() = default;
    // The main window's page view of its selected log row.
    virtual void viewPage() = 0;
    // Column 1 of the main window's selected log row; false when none is
    // selected.
    virtual bool selectedRowResult(std::string& result) const = 0;
    // The editor was saved or cancelled (hideButtonToo) or closed: the
    // main window's View Code button, and then its Hide button, work again.
    virtual void editorDone(bool hideButtonToo) = 0;
    // The editor has closed: the log list takes the focus.
    virtual void editorClosed() = 0;
  };

  static constexpr const char* kSection = "General Preferences";

  EditCodeWindow(UiServices& services, Host& host, QWidget* parent = nullptr);
  ~EditCodeWindow() override;

  // Reads the file and shows it: the title "<name>   (Original File)" (or
  // Duplicate or Optimized), its path, the save caption ("Save..." for a
  // duplicate, which asks where the changes go). False, after a message,
  // when the file cannot be read; the window is then unchanged.
  bool fill(const std::string& path, editor::EditedFileKind kind);

  // The search (find case-free from the start of the text, or with
  // `continued` from FoundAtChar), selecting and scrolling to a hit; with
  // `replacing` a new search's hit is replaced by `replace`. A miss is
  // reported.
  void FindString(const QString& find, const QString& replace, bool continued, bool replacing);
  // Every occurrence of find replaced in one left-to-right pass, letter
  // case ignored, inserted text not searched again; one step of undo.
  void replaceAll(const QString& find, const QString& with);
  // The Save button's work without the closing.
  editor::SaveOutcome SaveChanges();

  // The folder `from` has moved to `to` (both ending with "/"): a page
  // inside it is edited, and saved, at its new place.
  void folderMoved(const std::string& from, const std::string& to);

  // The main window's log selection changed.
  void logSelectionChanged();
  // Asks before a changed text is dropped (Save, Don't Save, Cancel); true
  // when it may go: saved, or not to be saved. Cancel keeps the text.
  bool mayDiscard();

  // The search state shared with the find and replace window.
  QString currentString;    // the search text offered in the dialog
  bool customSearch = false;  // the user typed the search text
  bool TextFound = false;     // the last search found its text
  QString FoundText;          // the text of the last search
  int FoundAtChar = 0;        // where Find Next starts (0-based)

  const std::string& file() const { return f2_; }
  editor::EditedFileKind kind() const { return kind_; }
  bool isChanged() const;
  CodeEditField* field() const { return EditCodeField; }
  FindReplaceWindow* findReplaceWindow() const;

  // Find, Replace or Replace All of the find and replace window has done
  // its work and closed it: the keyboard goes to Find Next (Find... after
  // a miss), not into the page, so that the key that closed the window,
  // or one more pressed in a hurry, finds the next occurrence rather than
  // typing over the match it selected.
  void searchDialogDone();

  // Shows the find and replace window on its "Find" (0) or "Replace" (1)
  // tab, or on the tab it opens with (-1).
  FindReplaceWindow& showFindReplace(int tab);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void enterEvent(QEnterEvent* event) override;

 private:
  void createControls();
  void restoreGeometry();
  void storeGeometry(bool size);
  void FindButton_Action();
  void SaveEdit_Action();
  void CancelEdit_Action();

  UiServices& services_;
  Host& host_;
  std::string f2_;
  editor::EditedFileKind kind_ = editor::EditedFileKind::Optimized;
  editor::PageForm form_;
  bool closing_ = false;  // the close has been agreed to
  QPointer<FindReplaceWindow> findReplace_;

  CodeEditField* EditCodeField = nullptr;
  QLabel* StaticText1 = nullptr;
  QLabel* currentPath = nullptr;
  QPushButton* FindButton = nullptr;
  QPushButton* FindNextButton = nullptr;
  QPushButton* ViewButton = nullptr;
  QPushButton* CancelEdit = nullptr;
  QPushButton* SaveEdit = nullptr;
};

}  // namespace trimora::ui
