#include "processing/OptimizeCall.h"

#include "rerozovar/OptimizeModule.h"
#include "rerozovar/OptimizerTools.h"

namespace trimora {

void OptimizeCall::beginRun(RunContext& c) {
  optimizeRun_ = OptimizeRun{};
  optimizeRun_.thisWebFolderPath = c.webFolderPath;
  optimizeRun_.WebFolderName = c.webFolderName;
  optimizeRun_.RerozovarOutputPath = c.outputPath;
  optimizeRun_.backupFolder = c.backupPath;
  optimizeRun_.scope = c.scope == RunScope::File     ? OutputScope::File
                       : c.scope == RunScope::Folder ? OutputScope::Folder
                                                     : OutputScope::WebFolder;
  optimizeRun_.SmartHandlingOn = c.smartHandlingOn;
  optimizeRun_.dialogs = &c.dialogs;
  forward_.context = &c;
  toolsFor_ = nullptr;
}

FileOutcome OptimizeCall::handle(const FileItem& file, std::string text, std::string relPath,
                                 RunContext& c) {
  if (forward_.context != &c) beginRun(c);
  // A run that switches web folders switches settings too: the tools follow.
  if (toolsFor_ != &c.settings()) {
    optimizeRun_.tools = OptimizeModule::builtInTools(c.settings(), c.webFolderPath);
    toolsFor_ = &c.settings();
  }
  optimizeRun_.thisWebFolderPath = c.webFolderPath;
  optimizeRun_.WebFolderName = c.webFolderName;
  optimizeRun_.totalLevels = c.totalLevels;
  optimizeRun_.totalSaved = c.totalSaved;
  OptimizeModule::OptimizeFile(c.settings(), forward_, optimizeRun_, file.path, std::move(text),
                               relPath, c.stop);
  c.totalSaved = optimizeRun_.totalSaved;
  if (optimizeRun_.SaveOptFileError) {
    c.saveOptFileError = true;
    return FileOutcome::Failed;
  }
  return c.stopRequested() ? FileOutcome::Stopped : FileOutcome::Done;
}

void OptimizeCall::endRun(RunContext&) {
  OptimizeModule::FinishRun(optimizeRun_);
  forward_.context = nullptr;
}

}  // namespace trimora
