/*
 * Decides from name, extension, exclusion and image settings whether a file is left to an optimize
 * run, and works out a date for such a copy that differs from its source's.
 */
#include "processing/LeftForRun.h"

#include "app/FileKinds.h"
#include "app/GlobalThings.h"
#include "platform/FileTimes.h"
#include "platform/Files.h"
#include "processing/RunPaths.h"
#include "settings/ExclusionList.h"
#include "settings/Settings.h"

namespace trimora::LeftForRun {

bool optimizeRunWillWrite(const Settings& s, std::string_view relPath) {
  const std::string name = platform::baseName(relPath);
  if (!RunPaths::passesNameRules(name, s.getBool("NotOptimizeSpecialFiles"))) return false;
  if (!GlobalThings::ThisFileOK(name, s.getList("FileExtensions"))) return false;
  if (ExclusionList::excludes(s, relPath, ExclusionList::ExcludedFor::Optimizing)) return false;
  if ((!s.getBool("OptimizeJPEGimages") && FileKinds::isJPEGName(name)) ||
      (!s.getBool("OptimizePNGimages") && FileKinds::isPNGName(name)))
    return false;
  return true;
}

std::time_t shiftedDate(std::time_t sourceTime, std::tm& startMoment, int precision) {
  std::tm own{};
  ::localtime_r(&sourceTime, &own);
  startMoment.tm_sec = own.tm_sec + 1;
  // A source second of 59 gives 60, which becomes second 0 of the next minute.
  if (startMoment.tm_sec >= 60) {
    startMoment.tm_sec = 0;
    startMoment.tm_min += 1;
  }
  startMoment.tm_isdst = -1;
  // mktime writes the normalized fields back into startMoment, so a minute of 60 rolls into the
  // next hour and later copies go on from there.
  std::time_t when = std::mktime(&startMoment);
  while (platform::sameTime(when, sourceTime, precision)) ++when;
  return when;
}

}  // namespace trimora::LeftForRun
