/*
 * Loads the chosen function's history log file into the log list when the button is pressed. The
 * press first brings the log area back from whatever it showed, then checks the file's size, reads
 * it, empties the list, sets the captions and state, and last feeds the rows in. An unset log
 * path, an empty file or a failed read ends it with a message before that point.
 */
#include "ui/main/HistoryLogPart.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "app/GlobalThings.h"
#include "logs/LogArea.h"
#include "logs/LogFiles.h"
#include "logs/LogLines.h"
#include "ui/app/QtText.h"
#include "ui/main/LogAreaPart.h"
#include "ui/main/LogListPart.h"
#include "ui/main/MainWindow.h"

namespace trimora::ui {

HistoryLogPart::HistoryLogPart(MainWindow& w) : MainWindowPart(w) {
  QObject::connect(w.controls().HistoryLogButton, &QPushButton::clicked, w.controls().HistoryLogButton,
                   [this] { HistoryLogButton_Action(); });
}

void HistoryLogPart::emptyLogNotice(MainWindow& window, int functionIndex) {
  MessageModule::Message(window.services().dialogs,
                         "The " + logs::historyLogTitle(functionIndex) + " is empty.",
                         "The Log can be populated when you start using its related function and if "
                         "the option under the Miscellaneous tab in " +
                             GlobalThings::Prefs() +
                             " to write data to the History Log has been checked.",
                         "OK", static_cast<int>(DialogIcon::Note));
}

void HistoryLogPart::HistoryLogButton_Action() {
  const MainWindowControls& c = window.controls();
  UiServices& services = window.services();
  AppState& app = services.state;
  LogListPart& list = *window.part<LogListPart>();

  // Comes first because it can reset FunctionIndex to 0 when the pop-up has no selection, and can
  // turn the history button back on, which is turned off below.
  window.part<LogAreaPart>()->CheckTextLogCodeField();
  const int f = app.FunctionIndex;
  const std::string name = GlobalThings::DefineLogType(f);
  list.DefineColumnWidths();
  // Whatever comes of it, the button waits for the log area to change.
  c.HistoryLogButton->setEnabled(false);

  const std::string path = app.LogPath + name;
  // The -1 makes an unset log path end in the same notice as an empty file.
  const long long size = app.LogPath.empty() ? -1 : logs::fileSize(path);
  if (size <= 0) {
    emptyLogNotice(window, f);
    return;
  }
  if (size > logs::kHistoryLogNoticeSize)
    MessageModule::Message(services.dialogs,
                           "The file " + name +
                               " has grown to more than 10 MB. It is recommended that you clear it soon.",
                           "Choose 'Save and/or Clear History Log' from the File Menu.", "",
                           static_cast<int>(DialogIcon::Note));

  std::string bytes;
  if (platform::FileResult r = platform::readFile(path, bytes); !r) {
    MessageModule::Message(services.dialogs, "Could not read the file \"" + name + "\".", r.error, "OK",
                           static_cast<int>(DialogIcon::Caution));
    return;
  }

  std::string text = logs::historyText(bytes);
  // The raw bytes are released before the rows are built, so a large log is not held twice while
  // it loads.
  bytes = std::string();

  // The rows, and with them the selection whose place the first heading
  // named, are gone.
  list.clearRows();
  list.model().setHeading0("File");
  c.LogList->show();
  window.part<LogAreaPart>()->setHideButton(logs::kHideHistoryLog, true);
  window.state().HistoryLogVisible = true;
  // closePress puts savePath back from savedSavePath when the log is hidden.
  app.savePath = app.RerozovarOutputPath;
  if (!text.empty()) {
    // Function 0 offers editing only with this setting on; functions above 0 offer it regardless.
    const bool edit = f > 0 || services.settings.getBool("AddAltAttributesToOpt");
    c.Hints->setText(qs(edit ? logs::kViewOrEditHint : logs::kViewHint));
    c.ViewCodeButton->setText(qs(edit ? logs::kEditCode : logs::kViewCode));
  }
  window.stateChanged();

  QTableView* view = c.LogList;
  list.feedLines(std::move(text), &logs::historyRow, {}, [view](bool complete) {
    // An incomplete load means the list was emptied before the last row was in, so the view is
    // left alone.
    if (complete) view->scrollToBottom();
  });
}

}  // namespace trimora::ui
