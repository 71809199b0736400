#pragma once
// The code and image tools a run of "Optimize Web Files" hands its pages
// to, bound to the run's settings snapshot (which must outlive the tools).

#include "rerozovar/PageJob.h"
#include "rerozovar/images/ImageOptimizer.h"

namespace trimora::OptimizeModule {

// The built-in minifiers and image optimizer, and the image attribute
// completers, which measure the images of the web folder given (ending
// "/"; none: the pages of a web folder get no sizes) and those beside a
// page of no web folder.
// pngCount, when given, is where the image optimizer counts the run's PNG
// images (it must outlive the tools); else the tools keep a count of their own.
// The tools may be called from several threads at once.
CodeTools builtInTools(const Settings& runSettings, const std::string& webFolderPath = {},
                       images::ImageCounters* pngCount = nullptr);

}  // namespace trimora::OptimizeModule
