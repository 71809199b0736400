/*
 * Moves the output folder on the user's command and keeps the path in AppState in step with it.
 * The menu action has the log part check its code field first, then starts the relocation. Each
 * round picks a folder, lets webfolders do the move, stores and announces the new path, and only
 * then shows it to the user, who may choose again.
 */
#include "ui/main/OutputFolderPart.h"

#include "platform/Files.h"
#include "ui/app/ElidedLabel.h"
#include "ui/app/QtText.h"
#include "ui/main/LogAreaPart.h"
#include "ui/main/MainWindow.h"
#include "ui/main/WebFolderMenuAccess.h"
#include "webfolders/OutputRelocation.h"
#include "webfolders/UserFolders.h"

namespace trimora::ui {

OutputFolderPart::OutputFolderPart(MainWindow& w) : MainWindowPart(w) {
  w.services().actions.setHandler("ConfigureChangeLocationofRerozovarOutputFolder", [this] {
    window.part<LogAreaPart>()->CheckTextLogCodeField();
    RelocateOutputFolder();
  }, &w);
}

void OutputFolderPart::RelocateOutputFolder() {
  UiServices& s = window.services();
  AppState& app = s.state;
  auto showPath = [&] { window.controls().OutputPathString->setText(qs(app.RerozovarOutputPath)); };
  if (!platform::isDirectory(app.RerozovarOutputPath)) {
    // Nothing to move: the next job's output-folder check asks for it.
    MessageModule::Message(s.dialogs, "An unexpected location error occurred.",
                           "The Rerozovar Output folder could not be found at " +
                               app.RerozovarOutputPath,
                           "OK", 2);
    return;
  }
  for (;;) {
    PickRequest ask;
    ask.mode = PickRequest::Mode::Folder;
    ask.prompt = "Choose a folder to hold the Rerozovar Output folder:";
    ask.startFolder = webfolders::userFolders().documents;
    const std::vector<std::string> chosen = s.files.pick(ask);
    // An empty pick ends the command, but a move made in an earlier round stands.
    if (chosen.empty()) return showPath();

    const webfolders::RelocationResult r =
        webfolders::relocateOutputFolder(app.RerozovarOutputPath, chosen.front(), webFolderPaths(window));
    if (r.outcome != webfolders::RelocationResult::Outcome::Moved) {
      MessageModule::Message(s.dialogs, r.message, r.explanation, "OK", 2);
      // A refusal that is neither a failure nor marked showPathAgain leaves the path field
      // untouched.
      if (r.showPathAgain || r.outcome == webfolders::RelocationResult::Outcome::Failed) showPath();
      return;
    }
    // The old path is copied before it is overwritten, because outputFolderMoved needs both.
    // AppState is set before the two calls, so code they reach reads the new path. If this round
    // stored /b/Out, a further round moves /b/Out.
    const std::string from = app.RerozovarOutputPath;
    app.RerozovarOutputPath = r.newPath;
    window.outputFolderMoved(from, r.newPath);
    window.stateChanged();
    bool extra = false;
    // The move is done: Escape and the close box take it as it is, as OK
    // does, and open no chooser.
    if (ConfirmModule::Confirm(s.dialogs, extra, "The new path of the Rerozovar Output folder is:",
                               r.newPath, "OK", "Choose...", 0, SafeChoice::Action))
      return showPath();
    showPath();  // "Choose...": it may move once more from its new place
  }
}

}  // namespace trimora::ui
