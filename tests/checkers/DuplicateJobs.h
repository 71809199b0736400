#pragma once
// The duplicate-folder jobs as the start-up and the Extra menu run them,
// over a scratch site of the whole-run tests.

#include <string>

#include "app/ScriptedDialogs.h"
#include "duplicate/DuplicateJob.h"
#include "processing/RunTestSupport.h"

namespace trimora::testing {

struct Jobs {
  Jobs(Site& s, Settings with) : site(s), settings(std::move(with)) {}
  Site& site;
  Settings settings;
  // Synchronize asks whether to optimize what it brought in: not now.
  ScriptedDialogs dialogs{DialogButton::Cancel, DialogButton::Cancel, DialogButton::Cancel};
  std::string log;  // the event lines of the last job

  DuplicateJobResult run(DuplicateMode mode) {
    struct Lines : RunObserver {
      std::string text;
      void eventLog(std::string_view t) override { text += t; }
    } lines;
    DuplicateJobPaths p;
    p.thisWebFolderPath = site.web;
    p.WebFolderName = "Shop";
    p.RerozovarOutputPath = site.output;
    p.dataFolder = site.prefs;
    DuplicateJob job(mode, settings, p, lines, dialogs);
    const DuplicateJobResult r = job.run();
    log = lines.text;
    return r;
  }
};

}  // namespace trimora::testing
