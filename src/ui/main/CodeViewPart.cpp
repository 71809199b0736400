/*
 * Finds the file behind the selected log row and shows its code, in the main window's code field
 * or in the editor. Both View Code and the page view, through the selectedFile callback set in the
 * constructor, go through selectedRowFile, so they agree on the file and give the same messages.
 * ViewCodeButton_Action decides first between read-only and editable, then finds the file, and
 * changes the buttons only once the code is showing.
 */
#include "ui/main/CodeViewPart.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

#include "logs/LogArea.h"
#include "logs/RowFile.h"
#include "logs/Selection.h"
#include "text/Charset.h"
#include "text/Text.h"
#include "ui/app/ElidedLabel.h"
#include "ui/app/QtText.h"
#include "ui/editor/EditCodeWindow.h"
#include "ui/main/EditorPart.h"
#include "ui/main/LogAreaPart.h"
#include "ui/main/LogListPart.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PageViewPart.h"
#include "ui/main/WebFolderMenuPart.h"

namespace trimora::ui {

namespace {

constexpr const char* kReadOnlyHint =
    "You cannot edit this optimized code. If you want to make changes, you should edit the original "
    "web page in your HTML Editor and then optimize it again.";

}  // namespace

CodeViewPart::CodeViewPart(MainWindow& w) : MainWindowPart(w) {
  QObject::connect(w.controls().ViewCodeButton, &QPushButton::clicked, w.controls().ViewCodeButton,
                   [this] { ViewCodeButton_Action(); });
  if (auto* pages = w.part<PageViewPart>())
    pages->selectedFile = [this]() -> std::optional<PageViewPart::ViewedFile> {
      // An empty result has already been explained to the user by selectedRowFile, so it is passed
      // on without another message.
      const std::optional<RowTarget> target = selectedRowFile();
      if (!target) return std::nullopt;
      // The last field is true when the View button currently reads as the image caption, ignoring
      // case.
      return PageViewPart::ViewedFile{
          target->path, target->pathLabel,
          window.controls().ViewButton->text().compare(QLatin1String(logs::kViewImage),
                                                       Qt::CaseInsensitive) == 0};
    };
}

// Gathers the row, the folders and the settings into one input, lets resolveRowFile work out the
// path, then checks the disk. Not a plain query: it clears the process line, may show a message
// and enables the View button on failure.
std::optional<CodeViewPart::RowTarget> CodeViewPart::selectedRowFile() {
  const MainWindowControls& c = window.controls();
  UiServices& services = window.services();
  const AppState& app = services.state;
  const MainWindowState& st = window.state();
  const LogListModel& model = window.part<LogListPart>()->model();

  c.CurrentProcessString->setText(QString());
  QModelIndexList selected = c.LogList->selectionModel()->selectedRows();
  // The selection model promises no row order. Sorting makes the topmost row count: with rows 7
  // and 3 selected, row 3 is used.
  std::sort(selected.begin(), selected.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });

  logs::RowFileInput in;
  in.logItem = st.LogItem;
  // With no selection, or a row beyond the model's end, itemPath stays empty and the file has to
  // be found from the other fields.
  if (!selected.isEmpty() && static_cast<std::size_t>(selected.front().row()) < model.size())
    in.itemPath = model.row(static_cast<std::size_t>(selected.front().row())).itemPath;
  in.functionIndex = app.FunctionIndex;
  in.logItemOut = st.LogItemOut;
  in.fileInOrigWF = st.FileInOrigWF;
  in.webFolderPath = app.thisWebFolderPath;
  in.webFolderName = app.WebFolderName;
  if (const auto* menu = window.part<WebFolderMenuPart>()) in.webFolderPaths = menu->menu().folderPaths();
  in.outputPath = app.RerozovarOutputPath;
  in.savePath = app.savePath;
  in.capitals = services.settings.getBool("CapDupWebFolderName");
  const logs::RowFile file = logs::resolveRowFile(in);

  if (file.path.empty()) {
    MessageModule::Message(services.dialogs, "File not found.", "", "Cancel",
                           static_cast<int>(DialogIcon::Caution));
    window.setControlEnabled(c.ViewButton, true);
    return std::nullopt;
  }
  // A path can be resolved although the file has since been moved or deleted, so the disk is asked
  // as well.
  if (!platform::isRegularFile(file.path)) {
    MessageModule::Message(services.dialogs, "Could not find the file \"" + file.path + "\".", "", "OK",
                           static_cast<int>(DialogIcon::Caution));
    window.setControlEnabled(c.ViewButton, true);
    return std::nullopt;
  }
  const logs::EditorLabels labels = logs::editorLabels(in, file);
  RowTarget target{file.path, labels.pathLabel, editor::EditedFileKind::Original};
  // Function 0 is tested first and yields Optimized wherever the file lies. For the other
  // functions the place decides: Duplicate for a file in the duplicate, Original for the rest.
  if (app.FunctionIndex == 0) target.kind = editor::EditedFileKind::Optimized;
  else if (file.place == logs::RowPlace::Duplicate) target.kind = editor::EditedFileKind::Duplicate;
  return target;
}

void CodeViewPart::ViewCodeButton_Action() {
  const MainWindowControls& c = window.controls();
  UiServices& services = window.services();
  MainWindowState& st = window.state();
  // Read-only needs both conditions: with function 0 and AddAltAttributesToOpt on, the code opens
  // in the editor, as it does for every other function.
  const bool readOnly =
      services.state.FunctionIndex == 0 && !services.settings.getBool("AddAltAttributesToOpt");
  EditorPart& editors = *window.part<EditorPart>();

  // A changed text in the editor is not replaced without a question;
  // Cancel keeps it, and the file it belongs to.
  if (!readOnly && editors.editor() && editors.editor()->isVisible() && !editors.editor()->mayDiscard())
    return;
  const std::optional<RowTarget> target = selectedRowFile();
  if (!target) return;

  if (readOnly) {
    std::string bytes;
    // The file may vanish between the check in selectedRowFile and this read, so a failure is
    // still reported here.
    if (!platform::readFile(target->path, bytes)) {
      MessageModule::Message(services.dialogs, "File not found.", "", "Cancel",
                             static_cast<int>(DialogIcon::Caution));
      return;
    }
    // The bytes are decoded before the line ends are unified, since in a multi-byte character set
    // a line end need not be a single byte.
    showReadOnly(text::normalizeLineEnds(text::decodePage(bytes).text, "\n"));
  } else {
    // When the editor does not take the file, the return leaves the buttons as they were.
    if (!editors.editFile(target->path, target->kind)) return;
    // The list still shows what it showed; over the current log the Hide
    // button names it.
    if (!st.HistoryLogVisible)
      window.part<LogAreaPart>()->setHideButton(logs::kHideCurrentLog, c.HideButton->isEnabled());
  }
  window.setControlEnabled(c.Hints, true);
  // View Code is switched off because its code is now showing, while View is made available.
  c.ViewCodeButton->setEnabled(false);
  window.setControlEnabled(c.ViewButton, true);
  window.stateChanged();
}

void CodeViewPart::showReadOnly(const std::string& code) {
  const MainWindowControls& c = window.controls();
  // The list gives way to the code field in the same place in the flow: text first, then the swap,
  // then the cursor at the start so that reading begins at the top.
  window.setCodeFieldText(qs(code), CodeFieldKind::PageCode);
  c.LogList->hide();
  c.CodeField->show();
  c.CodeField->setFocus();
  c.CodeField->moveCursor(QTextCursor::Start);
  c.Triangle->show();
  window.part<LogAreaPart>()->setHideButton(logs::kHideCode, true);
  c.Hints->setText(QString::fromLatin1(kReadOnlyHint));
}

}  // namespace trimora::ui
