/*
 * Runs one file dialog per pick() and returns the chosen paths as bytes in the file system's
 * encoding, or an empty list if the user cancels. pick() first sets up what both kinds of dialog
 * understand, then shows the dialog, and only if it turns out to be Qt's own adds the prompt, the
 * program's title and hidden entries. A local event loop then waits for the answer. Meanwhile
 * DotFileFilter decides row by row what Qt's list shows.
 */
#include "ui/app/QtFilePicker.h"

#include <QByteArray>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>

#include "ui/app/DialogOwner.h"

namespace trimora::ui {

namespace {
QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The prompt goes above everything else of the dialog.
void addPrompt(QFileDialog& dialog, const QString& prompt) {
  auto* label = new QLabel(prompt, &dialog);
  label->setObjectName(QStringLiteral("prompt"));
  label->setTextFormat(Qt::PlainText);  // it may name a folder
  label->setWordWrap(true);
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  if (!grid) {
    if (dialog.layout()) dialog.layout()->addWidget(label);
    return;
  }
  struct Cell {
    QLayoutItem* item;
    int row, column, rowSpan, columnSpan;
  };
  std::vector<Cell> cells;
  // Taking an item out moves the later ones down, so index 0 is the next one each time. Its cell
  // has to be read before takeAt(), since the layout forgets it then.
  while (grid->count() > 0) {
    Cell c{};
    grid->getItemPosition(0, &c.row, &c.column, &c.rowSpan, &c.columnSpan);
    c.item = grid->takeAt(0);
    cells.push_back(c);
  }
  // A column span of -1 stretches the prompt to the right edge. Everything else moves down one
  // row, so what was in row 0 is now in row 1 with its column and spans unchanged.
  grid->addWidget(label, 0, 0, 1, -1);
  for (const Cell& c : cells) grid->addItem(c.item, c.row + 1, c.column, c.rowSpan, c.columnSpan);
}
}  // namespace

bool DotFileFilter::filterAcceptsRow(int row, const QModelIndex& parent) const {
  auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
  if (!files) return true;
  const QModelIndex index = files->index(row, 0, parent);
  // Folders pass before their name is looked at: a folder ".config" stays listed while a file
  // ".profile" is dropped.
  if (files->isDir(index)) return true;
  const QString name = files->fileName(index);
  if (name.startsWith(QLatin1Char('.'))) return false;
  // Without a test every remaining file is kept. The test gets the bare file name, not its path.
  return !accepts_ || accepts_(QFile::encodeName(name).toStdString());
}

std::string chooserTitle(const PickRequest& request, bool desktopDialog) {
  // An empty prompt falls back to the title, so the desktop's dialog is not given an empty one in
  // its place.
  return desktopDialog && !request.prompt.empty() ? request.prompt : request.title;
}

std::vector<std::string> QtFilePicker::pick(const PickRequest& request) {
  QFileDialog dialog(dialogOwner(parent_));
  dialog.setWindowModality(Qt::ApplicationModal);
  // The desktop's own dialog, where it has one, takes the title it is
  // given when it opens: the prompt.
  dialog.setWindowTitle(qs(chooserTitle(request, true)));
  // The dialog is the filter's parent and deletes it.
  dialog.setProxyModel(new DotFileFilter(&dialog, request.acceptsFile));  // Qt's dialog only

  switch (request.mode) {
    case PickRequest::Mode::OpenFile: dialog.setFileMode(QFileDialog::ExistingFile); break;
    case PickRequest::Mode::OpenFiles: dialog.setFileMode(QFileDialog::ExistingFiles); break;
    case PickRequest::Mode::Folder:
      dialog.setFileMode(QFileDialog::Directory);
      dialog.setOption(QFileDialog::ShowDirsOnly, true);
      break;
    case PickRequest::Mode::Save:
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setFileMode(QFileDialog::AnyFile);
      break;
  }
  if (!request.nameFilters.empty()) {
    QStringList filters;
    for (const std::string& f : request.nameFilters) filters << qs(f);
    dialog.setNameFilters(filters);
  }
  dialog.setDirectory(request.startFolder.empty()
                          ? QDir::homePath()
                          : QFile::decodeName(QByteArray::fromStdString(request.startFolder)));
  if (!request.suggestedName.empty()) dialog.selectFile(qs(request.suggestedName));
  if (!request.actionCaption.empty()) dialog.setLabelText(QFileDialog::Accept, qs(request.actionCaption));
  if (!request.cancelCaption.empty()) dialog.setLabelText(QFileDialog::Reject, qs(request.cancelCaption));

  // Shown first, so as to know which dialog the desktop gave: its own, or
  // Qt's, which shows the prompt above its list, the title the program
  // gives and every folder, but no dot-files.
  QEventLoop answered;
  // finished comes on accept and on reject alike, so either one ends the wait below.
  QObject::connect(&dialog, &QDialog::finished, &answered, &QEventLoop::quit);
  dialog.show();
  // Qt sets this attribute on its own widget when a native dialog stands in for it, which is known
  // only after show().
  if (!dialog.testAttribute(Qt::WA_DontShowOnScreen)) {
    dialog.setWindowTitle(qs(chooserTitle(request, false)));
    if (!request.prompt.empty()) addPrompt(dialog, qs(request.prompt));
    // Without the Hidden flag the model would leave out dot-folders before the filter saw them;
    // DotFileFilter then removes the dot-files again.
    dialog.setFilter(dialog.filter() | QDir::Hidden);
  }
  answered.exec();

  std::vector<std::string> chosen;
  if (dialog.result() != QDialog::Accepted) return chosen;
  for (const QString& path : dialog.selectedFiles()) {
    std::string p = QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
    // Folders are returned with a closing slash: "/home/site" becomes "/home/site/", while the
    // root "/" already has one and stays as it is.
    if (QFileInfo(path).isDir() && (p.empty() || p.back() != '/')) p.push_back('/');
    chosen.push_back(std::move(p));
  }
  return chosen;
}

}  // namespace trimora::ui
