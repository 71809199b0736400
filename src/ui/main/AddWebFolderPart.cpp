/*
 * Takes a new web folder from the user's choice to a menu row and on to its duplicate job.
 * ConfigureAddWebFolder hands the choice tests a fresh snapshot from choiceContext, and a busy job
 * runner, an empty path or a refused menu row ends the command with false. The duplicate job
 * reports back through a callback, so true says only that the folder is in the menu.
 */
#include "ui/main/AddWebFolderPart.h"

#include <QComboBox>

#include "platform/Folders.h"
#include "ui/app/ElidedLabel.h"
#include "ui/app/FolderChooser.h"
#include "ui/app/QtText.h"
#include "ui/main/DuplicateJobs.h"
#include "ui/main/FunctionScopePart.h"
#include "ui/main/LogAreaPart.h"
#include "ui/main/MainWindow.h"
#include "ui/main/WebFolderMenuPart.h"
#include "webfolders/UserFolders.h"

namespace trimora::ui {

namespace wf = webfolders;

AddWebFolderPart::AddWebFolderPart(MainWindow& w) : MainWindowPart(w) {
  w.services().actions.setHandler("ConfigureAddWebFolder", [this] { ConfigureAddWebFolder(); }, &w);
}

wf::ChoiceContext AddWebFolderPart::choiceContext() const {
  const UiServices& s = window.services();
  wf::ChoiceContext ctx;
  ctx.menuPaths = window.part<WebFolderMenuPart>()->menu().folderPaths();
  ctx.outputPath = s.state.RerozovarOutputPath;
  // The log folder's name is appended without a separator, so dataFolder has to end in "/". When
  // it is empty nothing is listed: the last entry would otherwise shrink to the bare log folder
  // name, a relative path.
  if (!s.state.dataFolder.empty())
    ctx.ownFolders = {s.state.dataFolder, platform::backupRoot(s.state.dataFolder),
                      s.state.dataFolder + platform::kLogFolderName + "/"};
  ctx.folders = wf::userFolders();
  ctx.userName = s.state.theUserName;
  ctx.wizardShown = s.state.WelcomeVisible;
  ctx.fileExtensions = s.settings.getList("FileExtensions");
  ctx.caseSensitive = s.settings.getBool("CaseSensitive");
  return ctx;
}

bool AddWebFolderPart::ConfigureAddWebFolder() {
  UiServices& s = window.services();
  if (s.jobs.busy()) return false;
  window.part<LogAreaPart>()->CheckTextLogCodeField();
  const std::string path = wf::ChooseWebFolder(s.dialogs, folderChooser(s.files), choiceContext());
  if (path.empty()) return false;

  AppState& app = s.state;
  app.newWF = true;
  s.settings.set("AnalyticsCode", std::string());
  if (!window.part<WebFolderMenuPart>()->addWebFolder(path)) return false;
  window.part<FunctionScopePart>()->setFunction(0);
  window.controls().OutputPathString->setText(qs(app.RerozovarOutputPath));
  // The duplicate is made once the output folder is known to be there.
  // Without a thread for the job the new web folder stays, its duplicate
  // left to the next Duplicate job; the menus follow the new row now.
  if (startDuplicateJob(window, DuplicateMode::Duplicate, [this](const DuplicateJobResult& r) {
        reportDuplicateEnd(window, r);
        window.stateChanged();
      }) != DuplicateStart::Started)
    window.stateChanged();
  // Still true when the duplicate job did not start, since the menu row stays.
  return true;
}

}  // namespace trimora::ui
