#include "ui/main/ConfigurePart.h"

#include <QGuiApplication>

#include "app/Dialogs.h"
#include "app/MainPrefs.h"
#include "app/ResetConfiguration.h"
#include "platform/Trash.h"
#include "webfolders/UserFolders.h"
#include "ui/main/MainWindow.h"
#include "ui/main/QuitPart.h"

namespace trimora::ui {

ConfigurePart::ConfigurePart(MainWindow& w) : MainWindowPart(w) {
  Actions& actions = w.services().actions;
  actions.setHandler("ConfigureResetPreferencesFile", [this] {
    resetConfiguration(QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier);
  }, &w);
  actions.setHandler("ConfigureUndoDontShowMessageCommands", [this] { undoDontShowMessages(); },
                     &w);
}

void ConfigurePart::resetConfiguration(bool full) {
  UiServices& s = window.services();
  AppState& app = s.state;
  bool extra = false;
  if (!ConfirmModule::Confirm(s.dialogs, extra, full ? kFullResetMessage : kResetMessage,
                              kResetExplanation, full ? "Reset" : "OK", "Cancel", full ? 1 : 0))
    return;
  trashOutputFolder();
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
  st.DontShowTextEditLogMsg = false;
  app.AppPrefs.writeItemBoolean(MainPrefs::kDialogs, kTextEditLogMsgKey, false);
  st.DontShowBrokenLinksMsg = false;
  app.AppPrefs.writeItemBoolean(MainPrefs::kDialogs, kBrokenLinksMsgKey, false);
  window.stateChanged();
}

}  // namespace trimora::ui
