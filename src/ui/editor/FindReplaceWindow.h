#pragma once
// "Find & Replace String": the code editor's dialog, window-modal over the
// editor. Its tab "Find" hands a search to the editor; its tab "Replace"
// replaces the first occurrence or, with Replace All, every occurrence.
// It keeps no search state of its own: the search text lives in the
// editor's currentString, which a find field takes when it gets the focus
// and sets on every change, and which is emptied when the dialog closes.
// Closing destroys it. Escape, Ctrl+W and Cancel close it, Ctrl+Q quits,
// Return on a focused button presses that button and elsewhere the
// default button, once, under every theme.

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace trimora::ui {

class Actions;
class EditCodeWindow;

class FindReplaceWindow : public QDialog {
  Q_OBJECT
 public:
  FindReplaceWindow(EditCodeWindow& editor, Actions& actions);
  ~FindReplaceWindow() override;

  // Shows the dialog on the tab "Find" (0) or "Replace" (1), or on the
  // tab it is on (-1), with the focus in that tab's search field.
  void showOn(int tab);
  // Sets the Replace tab's search text, as the editor's Find... button does.
  void setReplaceSearchText(const QString& text);

  QTabWidget* TabPanel1 = nullptr;
  QLineEdit* FindText = nullptr;
  QLineEdit* SearchText = nullptr;
  QLineEdit* ReplaceText = nullptr;
  QPushButton* PushButton2 = nullptr;  // "%20" on the tab Find
  QPushButton* CancelFind = nullptr;
  QPushButton* FindButton = nullptr;
  QPushButton* PushButton1 = nullptr;  // "%20" on the tab Replace
  QPushButton* ReplaceAllButton = nullptr;
  QPushButton* CancelReplace = nullptr;
  QPushButton* ReplaceButton = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createControls();
  void tabChanged(int tab);
  void focusSearchField(QLineEdit* field);
  void findTextChanged(const QString& text);
  void searchTextChanged(const QString& text);

  EditCodeWindow& editor_;
  Actions& actions_;
};

}  // namespace trimora::ui
