#pragma once
// "Welcome to Trimora!": the first-run wizard, shown instead of the main
// window while no web folder is configured. Five pages: the introduction
// (Next chooses the web folder), the chosen web folder (Next puts the
// Rerozovar Output folder beside it, Browse lets the user place it), the
// output path, the Internet connection method and the summary, whose
// Finish hands over to the main window and starts the first duplicate.
//
// The wizard writes nothing to the preferences file. Its choices go to the
// application state, the main window's controls and the live settings;
// Quit ends the program with nothing written, so the wizard comes back at
// the next start. While it shows, no menu item is enabled. It has no close
// box: a close from the window manager counts as Quit.
//
// Deleted when it closes. The rules it applies are wizard/Welcome.h.

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "wizard/Welcome.h"

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace trimora::ui {

struct UiServices;
class MainWindow;

class Welcome : public QWidget {
  Q_OBJECT
 public:
  // The design's content size, also the window's smallest.
  static constexpr int kDesignWidth = 509;
  static constexpr int kDesignHeight = 410;

  // openQuickStart: what "Open Quick Start" does after the first duplicate.
  Welcome(UiServices& services, MainWindow& main, std::function<void()> openQuickStart,
          QWidget* parent = nullptr);
  ~Welcome() override;

  // Shows the wizard on its first page, the main window staying hidden.
  void showWizard();

  int page() const;  // 0 to 4

  // The buttons' actions.
  void NextButton_Action();
  void BackButton_Action();
  void BrowseButton_Action();
  void QuitButton_Action();

  // The folders chosen so far ("" for none), ending with "/".
  const std::string& outputFolder() const { return destination1_; }

 signals:
  // Quit was pressed: the program is to end without writing its
  // preferences (DontWritePrefs and isQuitting are set already).
  void quitRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void setPage(int page);
  void fitToPages();
  void connectionChosen(int id);
  void clearConnectionButtons();
  // Page 0: the web folder, through the same choice as Add Web Folder.
  std::string chooseWebFolder();
  // Page 1, Next: the output folder beside the web folder.
  void MakeOutputPath();
  // Browse: the chosen parent folder; "" when the chooser was cancelled;
  // nothing when the user answered "Stop" to a refusal.
  std::optional<std::string> ChooseOutputFolder();
  // Takes a made output folder: the state, page 2's path, the exit text.
  void takeOutputFolder(const wizard::OutputPlace& place);
  void forgetOutputFolder();
  void Finish();
  void message(std::string_view text, std::string_view explanation = {});

  UiServices& services_;
  MainWindow& main_;
  std::function<void()> openQuickStart_;
  bool finishing_ = false;

  std::string destination1_;  // the Rerozovar Output folder
  // The output folder this wizard made, until Finish takes it: left
  // behind unused (Back, another place, Quit), it goes again while empty.
  std::string madeOutput_;
  void dropMadeOutputFolder();
  std::string connectionMethod_;
  std::string addedPath_;     // the web folder this wizard added to the menu

  QLabel* Attention_ = nullptr;
  QStackedWidget* PagePanel1_ = nullptr;
  QLabel* ChosenWebFolder_ = nullptr;
  QLabel* ChosenOutputFolder_ = nullptr;
  QButtonGroup* connection_ = nullptr;
  QRadioButton* RadioButton1_ = nullptr;
  QRadioButton* RadioButton2_ = nullptr;
  QRadioButton* RadioButton3_ = nullptr;
  QLabel* StaticText4_ = nullptr;
  QLabel* Settings_ = nullptr;
  QLabel* ExitWizard_ = nullptr;
  QPushButton* QuitButton_ = nullptr;
  QPushButton* BrowseButton_ = nullptr;
  QPushButton* BackButton_ = nullptr;
  QPushButton* NextButton_ = nullptr;
};

}  // namespace trimora::ui
