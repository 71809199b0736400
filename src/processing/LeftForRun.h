#pragma once
// The copies in the duplicate that are left for an optimize run to
// produce: which files of the web folder the run writes there, and the
// date a copy of one bears until it does, apart from its source's, so
// that a Date + Time run (the one that follows a synchronize job among
// them) takes it. The synchronize job and the copy of missing files both
// leave copies so.

#include <ctime>
#include <string_view>

namespace trimora {

class Settings;

namespace LeftForRun {

// Whether an optimize run writes the file of the web folder at relPath
// (below the web folder, with the names the duplicate gives) into the
// duplicate: a web file, not hidden, not excluded from optimizing, no
// image whose optimization is off, no special name that is not handled.
// Every other file is kept in the duplicate as an exact copy.
bool optimizeRunWillWrite(const Settings& settings, std::string_view relPath);

// The date of a copy left for the run, whose source bears sourceTime: the
// minute of startMoment (taken when the copy of its folder began) with
// the source's own second plus one, carried into startMoment for the next
// copies; apart from sourceTime as a file system that keeps times to
// precision seconds (platform::timePrecision) keeps them.
std::time_t shiftedDate(std::time_t sourceTime, std::tm& startMoment, int precision);

}  // namespace LeftForRun
}  // namespace trimora
