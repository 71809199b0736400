/*
 * Supplies the wizard's page states and texts, and finds and creates the place for the output
 * folder. A parent folder is judged by checkOutputParent(), whose verdict refusalQuestion() turns
 * into a question; makeOutputFolder() then creates the folder and reports the result in an
 * OutputPlace. It does not repeat the checks on the parent, so they have to come first.
 */
#include "wizard/Welcome.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Files.h"
#include "platform/Paths.h"

namespace trimora::wizard {

PageControls pageControls(int page) {
  // An out-of-range page is treated as the nearest valid one, so the flags below always describe a
  // real page.
  page = std::clamp(page, 0, kPageCount - 1);
  PageControls c;
  c.backEnabled = page > 0;
  c.browseShown = page == kWebFolderPage;
  c.nextCaption = page == kSummaryPage ? "F&inish" : "&Next";
  c.quitEnabled = page != kSummaryPage;
  return c;
}

std::string stepLine(int page) {
  // Pages count from 0 but the user sees them from 1: page 0 ends in "1".
  return std::string(kStepLineStart) + std::to_string(std::clamp(page, 0, kPageCount - 1) + 1);
}

ConnectionChoice connectionChoice(Connection c) {
  switch (c) {
    case Connection::Permanent: return {"Permanent", true, true, false};
    case Connection::Dialup: return {"Dialup", false, false, true};
    // Leaves the switch for the shared return below, which also answers a value outside the enum.
    case Connection::None: break;
  }
  return {"None", false, false, false};
}

std::string summary(std::string_view webFolderPath, std::string_view outputPath,
                    std::string_view connectionMethod) {
  std::string s = "Web folder path:\n";
  s += webFolderPath;
  s += "\nOutput path:\n";
  s += outputPath;
  s += "\nInternet connection: ";
  s += connectionMethod;
  return s;
}

std::string exitText(bool duplicateExists) {
  std::string s = "Go back if you want to make corrections.\n\nClick Finish to exit the wizard";
  s += duplicateExists ? "." : " after which your web folder will be duplicated.";
  return s;
}

std::string parentFolder(std::string_view webFolderPath) {
  while (webFolderPath.size() > 1 && webFolderPath.back() == '/') webFolderPath.remove_suffix(1);
  // With its trailing slashes gone, "/w/site/" is now "/w/site" and leads to "/w/". The root has
  // no parent and gives "", as does a relative path.
  if (webFolderPath.empty() || webFolderPath.front() != '/' || webFolderPath == "/") return {};
  const std::string parent = platform::parentPath(webFolderPath);
  return parent == "/" ? parent : parent + "/";
}

OutputParent checkOutputParent(const std::string& chosen, const std::string& webFolderPath) {
  // Tested before the inside test, which would also hold for the same folder and so lead to the
  // wrong question.
  if (platform::isSamePath(chosen, webFolderPath)) return OutputParent::WebFolderItself;
  if (platform::isSameOrInside(chosen, webFolderPath)) return OutputParent::InsideWebFolder;
  // Tests the output folder that would arise in chosen, not chosen itself. With the web folder
  // "/w/site", choosing "/w" passes, because the site does not lie in the output folder under
  // "/w".
  if (platform::isSameOrInside(webFolderPath, platform::joinPath(chosen, kOutputFolderName)))
    return OutputParent::HoldsWebFolder;
  if (!platform::onSameFileSystem(chosen, webFolderPath)) return OutputParent::OtherFileSystem;
  return OutputParent::Usable;
}

std::string_view refusalQuestion(OutputParent verdict) {
  switch (verdict) {
    case OutputParent::WebFolderItself:
      return "You may not choose your web folder to hold the Rerozovar Output folder. Do you want "
             "to choose again or stop?";
    case OutputParent::InsideWebFolder:
      return "You may not choose a folder inside your web folder to hold the Rerozovar Output "
             "folder. Do you want to choose again or stop?";
    case OutputParent::HoldsWebFolder:
      return "You may not choose this folder: its Rerozovar Output folder holds your web folder. Do "
             "you want to choose again or stop?";
    case OutputParent::OtherFileSystem:
      return "You may not choose another volume for the Rerozovar Output folder. Do you want to "
             "choose again or stop?";
    case OutputParent::Usable: break;
  }
  return {};
}

OutputPlace makeOutputFolder(const std::string& parent, const std::string& webFolderName) {
  OutputPlace place;
  if (parent.empty() || parent.front() != '/') {
    place.error = "There is no folder to hold it";
    return place;
  }
  const std::string folder = platform::joinPath(parent, kOutputFolderName);
  // Creating first and sorting out the failure afterwards leaves no gap between a check and the
  // creation. mkdir makes only the last component, so the parent must exist already.
  if (::mkdir(folder.c_str(), 0755) != 0) {
    // Saved at once, because the calls that follow may change errno.
    const int err = errno;
    // An output folder that is already there counts as success and is used again; a plain file of
    // that name does not.
    if (err != EEXIST || !platform::isDirectory(folder)) {
      place.error = folder + ": " +
                    (err == EEXIST ? std::string("something that is not a folder has that name")
                                   : std::string(std::strerror(err)));
      return place;
    }
  }
  place.ok = true;
  place.outputPath = folder + "/";
  // Looks for an item with the web folder's name in the output folder; in one just created there
  // is none yet.
  place.duplicateExists = platform::exists(platform::joinPath(folder, webFolderName));
  return place;
}

// The errors set by makeOutputFolder() carry no final period, since it is added here before the
// general explanation.
std::string couldNotCreateWhy(const OutputPlace& failed) {
  return failed.error.empty() ? std::string(kCouldNotCreateWhy)
                              : failed.error + ".\n" + std::string(kCouldNotCreateWhy);
}

}  // namespace trimora::wizard
