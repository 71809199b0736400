#include "ui/main/EditorPart.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>

#include "ui/main/LogListPart.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PageViewPart.h"

namespace trimora::ui {

namespace {

// Calls back on every mouse entry into the watched widget.
class EnterWatch : public QObject {
 public:
  EnterWatch(QWidget* watched, std::function<void()> entered) : entered_(std::move(entered)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Enter) entered_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> entered_;
};

}  // namespace

EditorPart::EditorPart(MainWindow& window) : MainWindowPart(window) {
  // A new selection in the log: the editor's Find Next waits for a search.
  QObject::connect(window.controls().LogList->selectionModel(), &QItemSelectionModel::selectionChanged,
                   window.controls().LogList, [this] {
                     if (editor_) editor_->logSelectionChanged();
                   });
  mouseWatch_ = std::make_unique<EnterWatch>(&window, [this] {
    if (editor_ && editor_->isVisible() &&
        this->window.services().settings.getBool("AutoActivateCodeWindow")) {
      this->window.raise();
      this->window.activateWindow();
    }
  });
}

EditorPart::~EditorPart() {
  // An open editor, or a closed one not yet gone, goes with the main window.
  delete editor_.data();
  delete closed_.data();
}

bool EditorPart::editFile(const std::string& path, editor::EditedFileKind kind) {
  if (!editor_) editor_ = new EditCodeWindow(window.services(), *this);
  return editor_->fill(path, kind);
}

bool EditorPart::closeEditor() { return !editor_ || editor_->close(); }

void EditorPart::outputFolderMoved(const std::string& from, const std::string& to) {
  if (editor_) editor_->folderMoved(from, to);
}

void EditorPart::viewPage() {
  if (auto* pages = window.part<PageViewPart>()) pages->ViewPage();
}

bool EditorPart::selectedRowResult(std::string& result) const {
  const QModelIndexList rows = window.controls().LogList->selectionModel()->selectedRows();
  LogListPart* list = window.part<LogListPart>();
  if (rows.isEmpty() || !list) return false;
  result = list->model().cell(static_cast<std::size_t>(rows.front().row()), 1);
  return true;
}

void EditorPart::editorDone(bool hideButtonToo) {
  // Nothing is switched on while a job runs or the controls are held
  // otherwise; the end of what holds them does that.
  if (window.services().jobs.busy()) return;
  window.setControlEnabled(window.controls().ViewCodeButton, true);
  if (hideButtonToo) window.setControlEnabled(window.controls().HideButton, true);
}

void EditorPart::editorClosed() {
  // The closed window goes when the event loop gets to it; the next page
  // opens a new one.
  closed_ = editor_;
  editor_ = nullptr;
  window.controls().LogList->setFocus();
}

}  // namespace trimora::ui
