#pragma once
// The code and image tools a run of "Optimize Web Files" hands its pages
// to, bound to the run's settings snapshot (which must outlive the tools).

#include "rerozovar/PageJob.h"

namespace trimora::OptimizeModule {

// The built-in minifiers and image optimizer, and, given the web folder
// (ending "/"), the image attribute completers that measure its images.
CodeTools builtInTools(const Settings& runSettings, const std::string& webFolderPath = {});

}  // namespace trimora::OptimizeModule
