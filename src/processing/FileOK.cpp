#include "processing/FileOK.h"

#include <sys/stat.h>

#include "app/FileKinds.h"
#include "app/GlobalThings.h"
#include "platform/FileTimes.h"
#include "platform/Files.h"
#include "processing/RunPaths.h"
#include "text/Text.h"

namespace trimora {

namespace {

bool localDate(std::time_t t, std::tm& out) { return localtime_r(&t, &out) != nullptr; }

int dateNumber(const std::tm& tm) {
  return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

}  // namespace

bool takesKindOf(std::string_view name, const std::vector<std::string>& extensions,
                 RunFunction function) {
  const std::string inDuplicate = RunPaths::duplicateName(name);
  return GlobalThings::ThisFileNameOK(inDuplicate, extensions) &&
         (function == RunFunction::Optimize || !FileKinds::isImageName(inDuplicate));
}

int sinceDateNumber(const std::string& field) {
  int y = 0, m = 0, d = 0;
  if (std::sscanf(field.c_str(), "%d-%d-%d", &y, &m, &d) == 3 && y > 0 && m >= 1 && m <= 12 &&
      d >= 1 && d <= 31)
    return y * 10000 + m * 100 + d;
  return 20041115;
}

namespace {

// Where the file's copy would be written (its folder tells whether the
// counterpart is located)...
std::string placeOf(const std::string& relPath, const Eligibility& rules) {
  return inDuplicate(rules.duplicatePath, rules.duplicateFolders.get(), relPath);
}

// ... and the copy the duplicate holds of it now.
std::string counterpartOf(const std::string& relPath, const Eligibility& rules) {
  return counterpartIn(rules.duplicatePath, rules.duplicateFolders.get(), relPath);
}

// The decision on what is known of the file: whether its counterpart's
// folder exists, whether it is a plain file (links are never followed) and
// when it was last modified.
bool decide(const std::string& path, const std::string& relPath, const Eligibility& rules,
            bool located, const platform::FolderEntry* entry) {
  static const Settings kNone;
  const Settings& s = rules.settings ? *rules.settings : kNone;
  // The name tests take the name the file bears in the duplicate.
  const std::string name = RunPaths::duplicateName(platform::baseName(path));

  if (text::equalsCI(name, "Trimora Preferences")) return false;
  if (!rules.selectAFile && !located && (rules.smartHandlingOn || rules.isDupSmartHandling))
    return false;

  // Links are never followed, hidden names never handled. What is no plain
  // file (a named pipe, a socket, a device) is handed on: its read refuses
  // it, never waiting, and its row says why.
  platform::FolderEntry examined;
  if (!entry) {
    if (!platform::statEntry(path, examined)) return false;
    entry = &examined;
  }
  if (entry->isLink() || entry->isFolder()) return false;
  if (!RunPaths::passesNameRules(name, rules.notOptimizeFiles)) return false;

  const bool extensionOK = GlobalThings::ThisFileNameOK(name, s.getList("FileExtensions"));
  if (s.getBool("FileSize")) return extensionOK;

  const bool dateTime = s.getBool("DateTime");
  const bool today = s.getBool("DateToday");
  const bool since = s.getBool("DateDefined");
  if (!dateTime && !today && !since) return false;
  if (!extensionOK) return false;

  if (dateTime) {
    if (!((rules.smartHandlingOn || rules.isDupSmartHandling) && !rules.selectAFile)) return true;
    struct stat other {};
    const std::string counterpart = counterpartOf(relPath, rules);
    if (::lstat(counterpart.c_str(), &other) != 0) return false;
    // A link in the copy's place is no copy of the file, whatever it leads
    // to: the file is handled and its copy takes the link's place.
    if (S_ISLNK(other.st_mode)) return true;
    if (!S_ISREG(other.st_mode)) return false;
    // Whole seconds, as the duplicate's disk keeps them: a difference
    // below that does not count.
    return !platform::sameTime(entry->modified, other.st_mtim.tv_sec, rules.timePrecision);
  }
  if (!(rules.smartHandlingOn && !rules.selectAFile)) return true;
  std::tm modified{};
  if (!localDate(entry->modified, modified)) return false;
  if (today) {
    std::tm now{};
    if (!localDate(rules.now ? rules.now : std::time(nullptr), now)) return false;
    return dateNumber(modified) == dateNumber(now);
  }
  return dateNumber(modified) >= rules.dateCheck;
}

bool counterpartFolderExists(const std::string& counterpart) {
  return !counterpart.empty() && platform::isDirectory(platform::parentPath(counterpart));
}

}  // namespace

bool OptimizeModule::FileOK(const std::string& path, const std::string& relPath,
                            const Eligibility& rules) {
  return decide(path, relPath, rules, counterpartFolderExists(placeOf(relPath, rules)), nullptr);
}

bool OptimizeModule::FileOK(const std::string& path, const std::string& relPath,
                            const Eligibility& rules, const ListedFile& listed) {
  return decide(path, relPath, rules, listed.counterpartFolderExists, &listed.entry);
}

bool needsModified(const Eligibility& rules) {
  if (rules.selectAFile || !(rules.smartHandlingOn || rules.isDupSmartHandling)) return false;
  return !(rules.settings && rules.settings->getBool("FileSize"));
}

bool CounterpartFolders::exist(const Eligibility& rules, const std::string& relPath) {
  const std::string counterpart = placeOf(relPath, rules);
  if (counterpart.empty()) return false;
  const std::string folder = platform::parentPath(counterpart);
  if (folder != folder_ || folder_.empty()) {
    folder_ = folder;
    exists_ = platform::isDirectory(folder);
  }
  return exists_;
}

}  // namespace trimora
