/*
 * Carries out the reset of the configuration and the return of silenced messages. A reset runs in
 * a fixed order: the question, the editor's unsaved changes, the output folder to the trash, the
 * preferences, then Quit. Only the first two can call it off; a failure after them is reported and
 * the reset goes on.
 */
#include "ui/main/ConfigurePart.h"

#include <QGuiApplication>

#include "app/Dialogs.h"
#include "app/MainPrefs.h"
#include "app/ResetConfiguration.h"
#include "platform/Trash.h"
#include "webfolders/UserFolders.h"
#include "ui/main/EditorPart.h"
#include "ui/main/MainWindow.h"
#include "ui/main/QuitPart.h"

namespace trimora::ui {

ConfigurePart::ConfigurePart(MainWindow& w) : MainWindowPart(w) {
  Actions& actions = w.services().actions;
  actions.setHandler("ConfigureResetPreferencesFile", [this] {
    // Asks the window system for the keys held at this moment, not those of the last event Qt
    // handled.
    resetConfiguration(QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier);
  }, &w);
  actions.setHandler("ConfigureUndoDontShowMessageCommands", [this] { undoDontShowMessages(); },
                     &w);
}

bool ConfigurePart::askReset(bool& full) {
  UiServices& s = window.services();
  DialogRequest q;
  q.message = full ? kFullResetMessage : kResetMessage;
  q.explanation = kResetExplanation;
  q.actionCaption = full ? "Reset" : "OK";
  q.cancelCaption = "Cancel";
  q.showCancel = true;
  q.icon = full ? 1 : 0;
  // Escape and the close box cancel, as Cancel does.
  bool everyPreference = false;
  // With Alt the question is already about the full reset, so the box is offered only without it.
  // The dialog writes through a pointer to a local variable, which is valid only during this call.
  if (!full) {
    q.checkBoxCaption = kFullResetCheckBox;
    q.checked = &everyPreference;
  }
  if (s.dialogs.show(q) != DialogButton::Action) return false;
  // The box can raise a plain reset to a full one, never lower it.
  full = full || everyPreference;
  return true;
}

void ConfigurePart::resetConfiguration(bool full) {
  UiServices& s = window.services();
  AppState& app = s.state;
  if (!askReset(full)) return;
  // Changes in the code editor are offered for saving before anything is
  // reset; keeping the editor open keeps everything as it was.
  if (auto* editor = window.part<EditorPart>(); editor && !editor->closeEditor()) return;
  trashOutputFolder();
  // A full reset empties the preferences and writes them at once, then sets DontWritePrefs before
  // quitting. A plain reset only sets ResetPrefs.
  if (full) {
    app.AppPrefs.PrefText.clear();
    app.AppPrefs.allowOverwrite();
    if (!app.AppPrefs.putText())
      MessageModule::Message(s.dialogs, PrefFileItem::kWriteStringError,
                             app.AppPrefs.lastError(), "", 2);
    window.state().DontWritePrefs = true;
  } else {
    app.ResetPrefs = true;
  }
  app.isQuitting = true;
  window.part<QuitPart>()->quit();
}

void ConfigurePart::trashOutputFolder() {
  UiServices& s = window.services();
  const webfolders::UserFolders own = webfolders::userFolders(s.state.homeFolder);
  // The home, desktop and documents folders go along so that the check can weigh the output path
  // against them.
  const TrashCheck check =
      checkOutputFolderForTrash(s.state.RerozovarOutputPath, {own.home, own.desktop, own.documents});
  if (!check.exists) return;  // nothing to move
  if (!check.refusal.empty()) {
    MessageModule::Message(s.dialogs, kOutputNotTrashed, check.refusal, "", 1);
    return;
  }
  if (platform::FileResult r = platform::moveToTrash(s.state.RerozovarOutputPath); !r)
    MessageModule::Message(s.dialogs, kOutputNotTrashed, r.error, "", 1);
}

void ConfigurePart::undoDontShowMessages() {
  AppState& app = window.services().state;
  MainWindowState& st = window.state();
  // Flag and stored preference are cleared together: showBrokenLinksAdvice reads the flag, so
  // clearing the preference alone would leave that notice silent in this session.
  st.DontShowTextEditLogMsg = false;
  app.AppPrefs.writeItemBoolean(MainPrefs::kDialogs, kTextEditLogMsgKey, false);
  st.DontShowBrokenLinksMsg = false;
  app.AppPrefs.writeItemBoolean(MainPrefs::kDialogs, kBrokenLinksMsgKey, false);
  window.stateChanged();
}

}  // namespace trimora::ui
