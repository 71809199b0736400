#pragma once
// What every window of the program is given when it is built: the
// application's state and live settings, and the services through which
// it asks the user, chooses files, hands files and addresses to the
// desktop, starts jobs and shares the menu items. The program owns the
// real ones (main.cpp); tests give doubles (tests/ui/TestServices.h).

#include "app/AppState.h"
#include "app/Dialogs.h"
#include "platform/Desktop.h"
#include "settings/Settings.h"
#include "ui/app/Actions.h"
#include "ui/app/FilePicker.h"
#include "ui/app/JobRunner.h"

namespace trimora::ui {

struct UiServices {
  AppState& state;
  Settings& settings;  // the live settings: what the preferences window shows and edits
  Dialogs& dialogs;
  FilePicker& files;
  platform::Desktop& desktop;
  JobRunner& jobs;
  Actions& actions;
};

}  // namespace trimora::ui
