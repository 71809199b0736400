/*
 * Drives the file picker on temporary folders the tests fill themselves and compares the names and
 * captions it shows. One test lays the dot file filter directly over a file system model. Two
 * others open a real dialog through pick(), which holds the test until the dialog closes, so a
 * timer armed before the call has to read the dialog and reject it. What the timer collects in
 * local variables is judged after pick() returns. The last test needs no dialog and asks
 * chooserTitle alone.
 */
#include "ui/app/QtFilePicker.h"

#include <gtest/gtest.h>

#include <QAbstractProxyModel>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/Files.h"
#include "platform/Folders.h"
#include "processing/FileOK.h"
#include "settings/Settings.h"
#include "ui/TestApp.h"
#include "ui/app/FileTypeFilters.h"

namespace trimora::ui {

TEST(QtFilePicker, ListsFoldersButNoDotFiles) {
  testApp();
  platform::TempFolder dir;
  ASSERT_TRUE(platform::writeFileAtomic(dir.path() + ".htaccess", "x"));
  ASSERT_TRUE(platform::writeFileAtomic(dir.path() + "index.html", "x"));
  ASSERT_TRUE(platform::ensurePrivateFolder(dir.path() + ".private"));

  QFileSystemModel files;
  // With QDir::Hidden the model itself reports dot names, so a name missing from the result was
  // taken out by the proxy.
  files.setFilter(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  bool loaded = false;
  QObject::connect(&files, &QFileSystemModel::directoryLoaded, [&] { loaded = true; });
  const QModelIndex root = files.setRootPath(QString::fromStdString(dir.path()));
  DotFileFilter filter;
  filter.setSourceModel(&files);
  // QFileSystemModel reads folders in the background. Waiting for the signal and for all three
  // entries keeps the filter from being judged on a half-read folder.
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded && files.rowCount(root) == 3; }, 5000));

  QStringList listed;
  // Proxy and source have separate indexes: the root must be mapped before the proxy can be asked
  // for its rows.
  const QModelIndex shownRoot = filter.mapFromSource(root);
  for (int i = 0; i < filter.rowCount(shownRoot); ++i)
    listed << filter.index(i, 0, shownRoot).data().toString();
  listed.sort();
  // .private stays because it is a folder; .htaccess is a file and goes.
  EXPECT_EQ(listed, QStringList({".private", "index.html"}));
}

TEST(QtFilePicker, TheOneFileChooserListsTheFilesOfTheKindsARunTakes) {
  // The name filter of the run's kinds and the run's own test of a name,
  // as the main window asks them, on the dialog the program shows.
  testApp();
  platform::TempFolder dir;
  // Mixed case must still match, while page.htm.bak has a known extension only in its middle and
  // README has none.
  for (const char* f : {"index.html", "Index.Html", "page.php5", "default.aspx", "PHOTO.JPG",
                        "README", "page.htm.bak", "data.json", ".htaccess"})
    ASSERT_TRUE(platform::writeFileAtomic(dir.path() + f, "x"));
  const std::vector<std::string> rows = Settings::defaults().getList("FileExtensions");
  for (const RunFunction function : {RunFunction::Optimize, RunFunction::CheckTags}) {
    SCOPED_TRACE(static_cast<int>(function));
    QStringList listed;
    QTimer poll;
    // The dialog appears and fills at times the test can't know, so a tick that finds it hidden or
    // its list unread leaves the work to the next tick.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog || !dialog->isVisible()) continue;
        auto* files = dialog->findChild<QFileSystemModel*>();
        QAbstractProxyModel* shown = dialog->proxyModel();
        if (!files || !shown) continue;
        // The folder's index comes from the source model and is mapped, since the rows counted are
        // those left after filtering.
        const QModelIndex root = shown->mapFromSource(files->index(QString::fromStdString(dir.path())));
        // index.html is listed in every case: the folder has been read.
        listed.clear();
        for (int i = 0; i < shown->rowCount(root); ++i) listed << shown->index(i, 0, root).data().toString();
        if (!listed.contains("index.html")) continue;
        // Ends pick(); `listed` keeps this last reading for the comparison below.
        dialog->reject();
      }
    });
    // Must run before pick(), whose event loop is what delivers the ticks.
    poll.start(20);
    QtFilePicker picker;
    picker.pick({.mode = PickRequest::Mode::OpenFile,
                 .startFolder = dir.path(),
                 .nameFilters = {nameFilterForRun(rows, function, "Web pages").toStdString()},
                 .acceptsFile = [&](const std::string& name) { return takesKindOf(name, rows, function); }});
    listed.sort();
    QStringList expected = {"Index.Html", "default.aspx", "index.html", "page.php5"};
    // An image is a kind for Optimize but not for CheckTags: five names are expected in the first
    // round, four in the second.
    if (function == RunFunction::Optimize) expected << "PHOTO.JPG";
    expected.sort();
    EXPECT_EQ(listed.join(" ").toStdString(), expected.join(" ").toStdString());
  }
}

TEST(QtFilePicker, ShowsThePromptAndCaptionsItIsGiven) {
  testApp();
  platform::TempFolder dir;
  QString prompt, accept, title;
  // Starts as true so that the check below fails if no visible dialog was found.
  bool native = true;
  // A zero timer fires once events are handled, which is inside pick().
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      if (!dialog || !dialog->isVisible()) continue;
      // Qt sets this attribute on a QFileDialog when the platform's own dialog stands in for it.
      native = dialog->testAttribute(Qt::WA_DontShowOnScreen);
      title = dialog->windowTitle();
      if (auto* label = dialog->findChild<QLabel*>("prompt")) prompt = label->text();
      if (auto* box = dialog->findChild<QDialogButtonBox*>())
        if (QPushButton* b = box->button(QDialogButtonBox::Open)) accept = b->text();
      dialog->reject();
    }
  });
  QtFilePicker picker;
  const auto chosen = picker.pick({.mode = PickRequest::Mode::Folder,
                                   .title = "Add Web Folder",
                                   .prompt = "Choose your web folder:",
                                   .actionCaption = "Choose",
                                   .startFolder = dir.path()});
  EXPECT_TRUE(chosen.empty()) << "cancelled";
  EXPECT_FALSE(native) << "no desktop dialog offscreen: Qt's own";
  EXPECT_EQ(title, "Add Web Folder");
  EXPECT_EQ(prompt, "Choose your web folder:");
  EXPECT_EQ(accept, "Choose");
}

TEST(QtFilePicker, TheDesktopsDialogTakesThePromptAsItsTitle) {
  const PickRequest prompted{.title = "Trimora", .prompt = "Choose your web folder:"};
  const PickRequest untitled{.title = "Save Log"};
  // The prompt replaces the title only when the second argument is true and there is a prompt; the
  // other two cases keep the title.
  EXPECT_EQ(chooserTitle(prompted, true), "Choose your web folder:");
  EXPECT_EQ(chooserTitle(prompted, false), "Trimora");
  EXPECT_EQ(chooserTitle(untitled, true), "Save Log");
}

}  // namespace trimora::ui
