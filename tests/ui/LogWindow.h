#pragma once
// The main window with a web folder on disk for the log views' tests: a
// site "Sites/MySite" beside a Rerozovar Output folder and a log folder,
// the application state pointing at them, and a real processing run whose
// reports reach the window as a run's do.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include <memory>

#include "checkers/links/LinkCheckCall.h"
#include "checkers/tags/TagCheckCall.h"
#include "processing/OptimizeCall.h"
#include "processing/Run.h"
#include "processing/RunTestSupport.h"
#include "ui/TestServices.h"
#include "ui/main/LogListPart.h"
#include "ui/main/MainWindow.h"

namespace trimora::ui {

class LogWindowTest : public ::testing::Test {
 protected:
  // otherWebFolders: folders below the site's root that the web-folder
  // menu lists after the current one.
  explicit LogWindowTest(std::string webFolderRel = "Sites/MySite",
                         std::vector<std::string> otherWebFolders = {})
      : site(webFolderRel) {
    AppState& app = t.state;
    if (!otherWebFolders.empty()) {
      std::string rows = platform::baseName(site.web) + "   |   " + site.web + "\t";
      for (const std::string& rel : otherWebFolders) {
        const std::string path = site.folder(rel);
        rows += platform::baseName(path) + "   |   " + path + "\t";
      }
      app.AppPrefs.writeItemString("General Preferences", "Web Folder Paths", rows);
      app.AppPrefs.writeItemString("General Preferences", "Current Web Folder Index", "0");
    }
    app.thisWebFolderPath = site.web;
    app.WebFolderName = platform::baseName(site.web);
    app.RerozovarOutputPath = site.output;
    app.savePath = site.output;  // as the start-up leaves it
    app.LogPath = site.logs;
    app.preferencesFolder = site.prefs;
    app.dataFolder = site.prefs;
    window = std::make_unique<MainWindow>(t.services);
    window->open();
    window->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
  }

  // A run of the function over the whole web folder, its reports handed
  // to the window on this thread, then ended as the job runner ends it.
  void runWholeWebFolder(RunFunction function, Settings settings = testing::runSettings()) {
    t.state.FunctionIndex = static_cast<int>(function);
    window->part<LogListPart>()->DefineColumnWidths();
    RunInput in = testing::webFolderRun(site, function);
    in.webFolders = {{t.state.WebFolderName, site.web}};
    OptimizeCall optimize;
    tags::TagCheckCall tags;
    links::LinkCheckCall links;
    trimora::Run run(std::move(settings), in, window->observer(), t.dialogs, {&optimize, &tags, &links});
    run.run();
    settle();
  }

  void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  const MainWindowControls& c() const { return window->controls(); }
  LogListModel& rows() const { return window->part<LogListPart>()->model(); }
  std::vector<std::string> column(int column) const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < rows().size(); ++i) out.push_back(rows().cell(i, column));
    return out;
  }
  QString heading(int section) const {
    return rows().headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
  }
  void click(QPushButton* button) {
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
  }
  void clickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
    QTableView* list = c().LogList;
    list->scrollTo(rows().index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                      list->visualRect(rows().index(row, 0)).center());
  }
  int selectedRows() const { return static_cast<int>(c().LogList->selectionModel()->selectedRows().size()); }

  testing::Site site;
  TestServices t;
  std::unique_ptr<MainWindow> window;
};

}  // namespace trimora::ui
