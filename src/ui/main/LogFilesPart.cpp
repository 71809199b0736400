/*
 * Carries out three log commands of the File menu, each reached through a handler that the
 * constructor registers. FunctionIndex decides which log a command concerns, and failures of the
 * file work end in a message that carries the error text. Both saving paths ask for a target with
 * a file picker and end quietly when it returns nothing. The clear command depends on LogSaved, a
 * flag per function in the window's state: while it is off the question offers a copy, and a
 * successful copy turns it on for the next time.
 */
#include "ui/main/LogFilesPart.h"

#include <QPushButton>

#include "app/GlobalThings.h"
#include "app/MainPrefs.h"
#include "logs/LogFiles.h"
#include "logs/LogLines.h"
#include "ui/app/FileTypeFilters.h"
#include "ui/main/HistoryLogPart.h"
#include "ui/main/LogListPart.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TextEditLogWindow.h"

namespace trimora::ui {

namespace {

std::vector<std::string> textFiles() {
  return {nameFilter("text/plain", QStringLiteral("Text files")).toStdString()};
}

}  // namespace

// The handlers capture this object, so it has to live as long as the commands can still be
// triggered.
LogFilesPart::LogFilesPart(MainWindow& w) : MainWindowPart(w) {
  Actions& actions = w.services().actions;
  actions.setHandler("FileSaveCurrentLog", [this] { FileSaveCurrentLog(); }, &w);
  actions.setHandler("FilePurgeLog", [this] { FilePurgeLog(); }, &w);
  actions.setHandler("FileOpenLogwithTextEdit", [this] { FileOpenLogwithTextEdit(); }, &w);
}

void LogFilesPart::FileSaveCurrentLog() {
  UiServices& services = window.services();
  const AppState& app = services.state;
  // The text is taken before the picker opens, so what gets written is the log as it stood when
  // the command was chosen.
  const std::string log = window.currentLog();
  const std::vector<std::string> chosen =
      services.files.pick({.mode = PickRequest::Mode::Save,
                           .title = "Save Current Log",
                           .startFolder = app.RerozovarOutputPath,
                           .suggestedName = app.WebFolderName + " " +
                                            GlobalThings::DefineLogType(app.FunctionIndex),
                           .nameFilters = textFiles()});
  if (chosen.empty()) return;
  if (platform::FileResult r = logs::saveCurrentLog(chosen.front(), log); !r)
    MessageModule::Message(services.dialogs,
                           "Could not save the log as \"" + platform::baseName(chosen.front()) + "\".",
                           r.error, "OK", static_cast<int>(DialogIcon::Caution));
}

// Tells the user itself when the folder is missing, so a caller just returns on false. An empty
// LogPath counts as missing without asking the disk.
bool LogFilesPart::logFolderFound() {
  const AppState& app = window.services().state;
  if (!app.LogPath.empty() && platform::isDirectory(app.LogPath)) return true;
  MessageModule::Message(window.services().dialogs,
                         "Could not find the folder \"" + app.LogFolderName + "\" which should be in " +
                             app.dataFolder,
                         "", "OK", static_cast<int>(DialogIcon::Note));
  return false;
}

void LogFilesPart::FilePurgeLog() {
  UiServices& services = window.services();
  AppState& app = services.state;
  MainWindowState& st = window.state();
  // The function is read once, so the name, title and path used after the dialogs belong to the
  // log the question was about.
  const int f = app.FunctionIndex;
  const std::string name = GlobalThings::DefineLogType(f);
  const std::string title = logs::historyLogTitle(f);
  // The range is tested first: a function outside 0 to 2 leaves without a message, and f is fit to
  // index LogSaved further down.
  if (f < 0 || f > 2 || !logFolderFound()) return;
  // The name is put straight behind LogPath, which therefore has to end in a separator.
  const std::string path = app.LogPath + name;
  // Zero and negative sizes both count as nothing to clear.
  if (logs::fileSize(path) <= 0) {
    HistoryLogPart::emptyLogNotice(window, f);
    return;
  }

  // Until a copy of this log was saved, the question offers one.
  const bool offer = !st.LogSaved[static_cast<std::size_t>(f)];
  const std::string offerText =
      offer ? "If you want to first save the " + title +
                  " to another location, click the Save Log button and then choose again Save "
                  "and/or Clear History Log from the File menu."
            : std::string();
  // Raised before the question and read again after it, because two buttons besides Clear have to
  // be told apart when a copy is on offer.
  app.ExtraCancelButton = offer;
  const bool clear = ConfirmModule::Confirm(services.dialogs, app.ExtraCancelButton,
                                            "You are about to clear the " + title + "." +
                                                (offer ? "\n\n" + offerText : std::string()),
                                            "", "Clear", offer ? "Save Log..." : "Cancel",
                                            static_cast<int>(DialogIcon::Caution), SafeChoice::Cancel,
                                            // A hurried Return never empties the log.
                                            ReturnGives::Third);
  // With an offer the flag went in as true, so finding it false here means the question lowered
  // it: Save Log was chosen. Still true means cancelled. Without an offer the second button is a
  // plain Cancel and saveCopy stays false.
  const bool saveCopy = !clear && offer && !app.ExtraCancelButton;
  app.ExtraCancelButton = false;

  if (clear) {
    // The file is emptied before the list, so a failure leaves the rows and the History Log button
    // as they were.
    if (platform::FileResult r = logs::clearHistoryLog(path); !r) {
      MessageModule::Message(services.dialogs, "Could not clear the " + title + ".", r.error, "OK",
                             static_cast<int>(DialogIcon::Caution));
      return;
    }
    window.part<LogListPart>()->clearRows();
    window.controls().HistoryLogButton->setEnabled(false);
    // clearRows announces a change too, but before the button was disabled, so the window is told
    // once more.
    window.stateChanged();
    return;
  }
  if (!saveCopy) return;
  const std::vector<std::string> chosen = services.files.pick(
      {.mode = PickRequest::Mode::Save, .title = "Save " + title, .suggestedName = name,
       .nameFilters = textFiles()});
  if (chosen.empty()) return;
  // Only a copy is made here and the log keeps its contents. Clearing it takes a second use of the
  // command.
  if (platform::FileResult r = logs::copyHistoryLog(path, chosen.front()); !r) {
    MessageModule::Message(services.dialogs,
                           "Could not save the " + title + " as \"" + platform::baseName(chosen.front()) +
                               "\".",
                           r.error, "OK", static_cast<int>(DialogIcon::Caution));
    return;
  }
  // Reached only after the copy succeeded. A cancelled picker or a failed copy leaves the flag
  // alone, so the offer comes again.
  st.LogSaved[static_cast<std::size_t>(f)] = true;
}

void LogFilesPart::FileOpenLogwithTextEdit() {
  MainWindowState& st = window.state();
  // With the notice switched off the command acts as if OK had been pressed, including the flag
  // that records it.
  if (st.DontShowTextEditLogMsg) {
    st.OKTextEditLogButtonPressed = true;
    openHistoryLog();
    return;
  }
  auto* notice = new TextEditLogWindow(
      window.services().state.FunctionIndex,
      [this](bool on) {
        // The state value counts for the next use of the command in this session, the preference
        // item keeps the choice beyond it.
        window.state().DontShowTextEditLogMsg = on;
        window.services().state.AppPrefs.writeItemBoolean(MainPrefs::kDialogs, kTextEditLogMsgKey, on);
        window.stateChanged();
      },
      &window);
  // A small notice: no menu bar.
  window.services().actions.registerWindow(notice, FrontWindow::Other);
  // The notice's open() returns at once, so the answer can only arrive through finished. Naming
  // the window as context drops the connection if the window goes first.
  QObject::connect(notice, &QDialog::finished, &window, [this](int result) {
    window.state().OKTextEditLogButtonPressed = result == QDialog::Accepted;
    if (result == QDialog::Accepted) openHistoryLog();
  });
  notice->open();
}

void LogFilesPart::openHistoryLog() {
  UiServices& services = window.services();
  const AppState& app = services.state;
  // The function is read when the log is opened, which after a notice means when it was accepted
  // and not when it was shown.
  const std::string name = GlobalThings::DefineLogType(app.FunctionIndex);
  const std::string path = app.LogPath + name;
  // The empty test comes first, as the bare name would otherwise be looked up in the working
  // directory.
  if (app.LogPath.empty() || !platform::isRegularFile(path)) {
    MessageModule::Message(services.dialogs, "Could not find the file \"" + name + "\".",
                           "Maybe the Log has not been created because nothing had to be stored yet.",
                           "Cancel", static_cast<int>(DialogIcon::Note));
    return;
  }
  if (!services.desktop.openTextFile(path))
    MessageModule::Message(services.dialogs,
                           "Could not activate your text editor. It could help if you launch your "
                           "text editor first.",
                           "", "OK", static_cast<int>(DialogIcon::Caution));
}

}  // namespace trimora::ui
