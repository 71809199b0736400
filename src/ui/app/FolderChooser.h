#pragma once
// The folder chooser of the web-folder rules (webfolders::ChooseFolder)
// over the FilePicker seam: the rules' prompt, action caption and start
// folder go into a folder dialog.

#include "ui/app/FilePicker.h"
#include "webfolders/WebFolderChoice.h"

namespace trimora::ui {

inline webfolders::ChooseFolder folderChooser(FilePicker& files) {
  return [&files](const webfolders::ChooseFolderRequest& r) -> std::string {
    PickRequest p;
    p.mode = PickRequest::Mode::Folder;
    p.title = "Trimora";
    p.prompt = r.prompt;
    p.actionCaption = r.actionCaption;
    p.startFolder = r.startFolder;
    const std::vector<std::string> chosen = files.pick(p);
    return chosen.empty() ? std::string() : chosen.front();
  };
}

}  // namespace trimora::ui
