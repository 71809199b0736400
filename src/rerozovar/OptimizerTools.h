#pragma once
// The code and image tools a run of "Optimize Web Files" hands its pages
// to, bound to the run's settings snapshot (which must outlive the tools).

#include "rerozovar/PageJob.h"

namespace trimora::OptimizeModule {

// The built-in minifiers (and, where available, the image optimizer).
CodeTools builtInTools(const Settings& runSettings);

}  // namespace trimora::OptimizeModule
