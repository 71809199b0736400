#pragma once
// " Manual": the manual as one read-only text, a table of contents that
// goes to a chapter, and a search box. Find (or Return in the box) finds
// the text, F or Find Next's keys (F3, Ctrl+G) in the manual find it
// again, one character after the last hit; a search without a hit says so
// and starts over. The window
// remembers its place for the rest of the run (AppState::ManualLeft and
// ManualTop), not in the preferences file. Deleted when closed.

#include <QDialog>

#include <array>

namespace trimora {
struct AppState;
class Dialogs;
}  // namespace trimora

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace trimora::ui {

class ManualWindow : public QDialog {
  Q_OBJECT
 public:
  // The rows of the table of contents: caption, and the chapter heading it
  // goes to (found without regard to letter case).
  struct ContentsRow {
    const char* caption;
    const char* heading;
  };
  static const std::array<ContentsRow, 13> kContents;

  ManualWindow(AppState& state, Dialogs& dialogs, QWidget* parent = nullptr);

  // Selects the chapter heading and scrolls it to the top of the text;
  // false when no chapter has that heading.
  bool Find(const QString& heading);
  // The search of the search box: the first hit of s at or after the
  // 1-based position start (0: from the beginning).
  void FindTheString(const QString& s, int start);
  int FoundAtChar() const { return foundAtChar_; }

  QTextEdit* manualField() const { return manual_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void FindInManual_Action();
  void scrollToTop(int position);

  AppState& state_;
  Dialogs& dialogs_;
  int foundAtChar_ = 0;
  QTextEdit* manual_ = nullptr;
  QListWidget* contents_ = nullptr;
  QLineEdit* findString_ = nullptr;
  QPushButton* findInManual_ = nullptr;
  QLabel* findMoreMsg_ = nullptr;
};

}  // namespace trimora::ui
