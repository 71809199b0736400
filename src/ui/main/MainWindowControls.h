#pragma once
// The main window's controls. Each is a child of the window whose
// objectName is the control's name (findChild<QWidget*>("SelectButton")
// finds it too); the captions are the design's, with their "&" mnemonics.
//
// The design's timers become QTimers or queued calls of the work that
// needs them, its HTTP socket is the core's client, and its hidden print
// field is MainWindowState::currentLogs; none of them is a control here.

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTableView;
class QToolButton;
class QWidget;

namespace trimora::ui {

class ElidedLabel;
class ProgressWheel;

struct MainWindowControls {
  // Above and in the log area.
  QLabel* VersionNumber = nullptr;
  QLabel* LogLineCopied = nullptr;
  QTableView* LogList = nullptr;
  QPlainTextEdit* CodeField = nullptr;
  QToolButton* Triangle = nullptr;  // checkable: checked = expanded

  // The window's controls, and what holds them: as the window's content
  // they scroll, both ways, only on a screen smaller than they can be
  // laid out in (never over one another).
  QWidget* central = nullptr;
  QScrollArea* centralArea = nullptr;

  // Everything below the log area, hidden while the code field is
  // expanded (its children keep their own visibility).
  QWidget* lowerPart = nullptr;
  // What holds it: on a screen too short for it below five rows of the
  // log, it scrolls down.
  QScrollArea* lowerArea = nullptr;

  // Progress and status.
  QProgressBar* ProgressBar1 = nullptr;
  ProgressWheel* ProgressWheel1 = nullptr;
  QPushButton* StopProcessButton = nullptr;
  QLabel* CurrentFile = nullptr;
  ElidedLabel* CurrentFileString = nullptr;
  QLabel* CurrentProcess = nullptr;
  ElidedLabel* CurrentProcessString = nullptr;
  QLabel* FilesProcessingNumber = nullptr;
  QLabel* van = nullptr;
  QLabel* FilesTotalNumber = nullptr;

  // Lines.
  QFrame* Separator1 = nullptr;
  QFrame* Separator2 = nullptr;
  QFrame* Separator3 = nullptr;
  QFrame* Separator4 = nullptr;
  QFrame* Separator5 = nullptr;

  // Buttons, function and scope.
  QPushButton* HideButton = nullptr;
  QPushButton* HistoryLogButton = nullptr;
  QPushButton* PrefButton = nullptr;
  QComboBox* FunctionButton = nullptr;
  QRadioButton* SelectAFile = nullptr;
  QRadioButton* SelectAFolder = nullptr;
  QRadioButton* SelectWebFolder = nullptr;
  QButtonGroup* scope = nullptr;  // the three scope buttons: one on at a time
  QCheckBox* doRecursive = nullptr;
  QCheckBox* SmartHandlingOn = nullptr;
  QLabel* SmartModeDisplay = nullptr;
  QWidget* cursorMac = nullptr;  // the pointer area over SmartModeDisplay's middle
  QPushButton* SinceButton = nullptr;
  QPushButton* SelectButton = nullptr;
  QPushButton* SameAgainButton = nullptr;
  QLabel* Hints = nullptr;  // the hint text, also the drop spot
  QPushButton* ViewCodeButton = nullptr;
  QPushButton* ViewButton = nullptr;

  // Web folder, help tags, output path.
  QLabel* CurWebFolder = nullptr;
  QComboBox* CurrentWebFolderMenu = nullptr;
  QCheckBox* HelpWindowInfo = nullptr;
  QLabel* OutputPath = nullptr;
  ElidedLabel* OutputPathString = nullptr;

  QMenu* ContextualMenu2 = nullptr;  // the web-folder menu's context menu
};

}  // namespace trimora::ui
