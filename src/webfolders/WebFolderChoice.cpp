/*
 * Decides whether a folder may become a web folder and leads the user through choosing one.
 * viewOfFolder takes the path and the names at its top level, WebFolderChoiceTests turns this view
 * and the context into findings, and ChooseWebFolder shows them and asks again where the user
 * wants to. A refusal ends the tests at once, so it stands alone in the list; only the two wizard
 * questions can come together. An empty list means that the folder is accepted.
 */
#include "webfolders/WebFolderChoice.h"

#include <sys/stat.h>

#include <algorithm>

#include "app/GlobalThings.h"
#include "text/Charset.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "text/Text.h"
#include "webfolders/WebFolderMenu.h"

namespace trimora::webfolders {

namespace {

constexpr std::string_view kOutputName = "Rerozovar Output";
const std::string kDQ = "\"";
const std::string kBrk = "\n";

using Answer = ChoiceFinding::Answer;

// Whether the name may not name a web folder: it holds DEL, a control
// character ("|" and TAB would also break the menu's stored rows) or a
// character that URLs and the logs give a meaning of their own, or bytes
// that are no UTF-8 text (the preferences, the menu and the windows keep
// names as text). Letters beyond ASCII (é, ü) are letters like any other.
bool forbiddenName(std::string_view name) {
  // Comes first, because the byte tests below and the later character count rely on well-formed
  // sequences.
  if (!text::isValidUtf8(name)) return true;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    // The C1 control characters U+0080 to U+009F.
    if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) < 0xA0)
      return true;
    // The other bytes of multi-byte characters pass, which also keeps them away from the ASCII
    // tests below.
    if (c >= 0x80) continue;
    if (c == 127 || c < 32) return true;
    if (std::string_view("[]{}&?()#%/\\|").find(static_cast<char>(c)) != std::string_view::npos)
      return true;
  }
  return false;
}

// Counts the bytes that do not continue a character, that is, those not of the form 10xxxxxx. "é"
// is C3 A9: C3 counts, A9 does not, so it is one character. A combining accent counts as a
// character of its own.
std::size_t characterCount(std::string_view s) {
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The path without its last name and the "/" before and after it.
std::string parentOf(const std::string& path) { return platform::parentPath(path); }

}  // namespace

ChoiceView viewOfFolder(const std::string& path) {
  ChoiceView v;
  v.path = folderPathForm(path);
  // Only the root has no folder above it. A folder that is a mount point
  // (a partition, a bind mount, a subvolume of its own) is a folder like
  // any other here.
  v.isVolume = platform::canonicalPath(v.path) == "/";
  (void)platform::listDirectory(v.path, v.topLevel);
  return v;
}

// The order of the tests is part of the result, since the first refusal hides the later ones.
// Tests of the name and path come before the scan of the top level, and the questions that may be
// answered with "Continue" come last, when no refusal is left.
std::vector<ChoiceFinding> WebFolderChoiceTests(const ChoiceView& view, const ChoiceContext& ctx) {
  std::vector<ChoiceFinding> out;
  // Adds the finding and hands back the whole list, so that a test can refuse and leave in one
  // statement.
  auto refuse = [&](ChoiceTest t, Answer a, std::string m, std::string e = {}) {
    out.push_back({t, a, std::move(m), std::move(e)});
    return out;
  };
  const std::string& path = view.path;
  const std::string name = platform::baseName(path);

  if (view.isVolume)
    return refuse(ChoiceTest::Volume, Answer::ChooseOrCancel,
                  "You did not choose a folder but a volume. Do you want to choose again or cancel?");
  if (!ctx.folders.sites.empty() && platform::isSamePath(path, ctx.folders.sites))
    return refuse(ChoiceTest::SitesFolder, Answer::ChooseOrCancel,
                  "You may not choose the Sites folder in your Home folder " + kDQ + ctx.userName +
                      kDQ + ". If your web folder is located in the Sites folder, please choose "
                            "that web folder." + kBrk + "Do you want to choose again or cancel?",
                  "Note that the Sites folder may have a different name in a localized OS.");
  // The name is refused wherever the folder lies; the path test also catches an output folder that
  // has another name.
  if (text::equalsCI(name, kOutputName) ||
      (!ctx.outputPath.empty() && platform::isSamePath(path, ctx.outputPath)))
    return refuse(ChoiceTest::OutputFolder, Answer::Ok,
                  "You may not choose the Rerozovar Output folder.");
  if (forbiddenName(name))
    return refuse(ChoiceTest::Characters, Answer::Ok,
                  "The name of your web folder may only contain alphanumeric characters, spaces, "
                  "periods, underscores and hyphens." + kBrk +
                      "Please rename your web folder and start again.",
                  "Currently the name is " + kDQ + name + kDQ + ".");
  // Counted in characters, not bytes: 31 letters "é" take 62 bytes and pass, 32 are refused.
  if (const std::size_t n = characterCount(name); n > 31)
    return refuse(ChoiceTest::Length, Answer::Ok,
                  "The name of your web folder may contain no more than 31 characters. Please "
                  "rename your web folder and try again.",
                  "Currently the name " + kDQ + name + kDQ + " contains " + std::to_string(n) +
                      " characters.");
  // The name itself has passed the character test, so what is caught here lies in the folders
  // above it.
  if (std::any_of(path.begin(), path.end(),
                  [](char c) { return c == '\t' || c == '\n' || c == '\r'; }))
    return refuse(ChoiceTest::PathCharacters, Answer::Ok,
                  "The path of your web folder may not contain tabs or line breaks.",
                  "Please rename the folders on its path and try again.");

  // Keeps the order and length of ctx.menuPaths, because the loop after the scan uses one index
  // for both lists.
  std::vector<std::string> menuNames;
  for (const auto& p : ctx.menuPaths) menuNames.push_back(platform::baseName(p));
  // One name a line, which keeps neighbouring menu names apart in the whole-word search.
  std::string knownNames;
  for (const auto& n : menuNames) knownNames += n + "\n";
  const std::string inMenuMessage = "The web folder name " + kDQ + name + kDQ +
                                    " exists already - wholly or partially - in your Web Folder Menu.";
  const std::string inMenuExplanation = "Please change the web folder name and try again.";
  const bool inOutput = !ctx.outputPath.empty() && platform::isSameOrInside(path, ctx.outputPath);
  const std::string duplicateExplanation = "The chosen path is:" + kBrk + kBrk + path + kBrk +
                                           kBrk + "Please choose the original web folder or cancel.";

  // The scan of the top level: the first web file puts the folder to the
  // tests that need one; an index file ends the scan.
  bool webFile = false, indexFile = false;
  for (const auto& item : view.topLevel) {
    // Names that are not web files are passed over, so a folder without web files skips the name
    // tests inside this loop.
    if (!GlobalThings::ThisFileNameOK(item, ctx.fileExtensions)) continue;
    // These tests depend on the folder and not on the item, so they run once, at the first web
    // file.
    if (!webFile) {
      webFile = true;
      const std::string parent = parentOf(path);
      // For "/home/a/mysites/site" the parent holds "site" within "mysites", so the folder is
      // refused and the message shows "my[site]s".
      if (text::contains(parent, name))
        return refuse(ChoiceTest::NameInPath, Answer::Ok,
                      "The name of your web folder is " + kDQ + name + kDQ + "." + kBrk +
                          "The string '" + name + "' is also part of the web folder path:" + kBrk +
                          kBrk + parent + kBrk + kBrk +
                          "Or to make it more visible by putting the string in square brackets:" +
                          kBrk + kBrk + text::replaceAll(parent, name, "[" + name + "]"),
                      "Since this could cause unexpected errors, please change the name of your "
                      "web folder.");
      if (GlobalThings::FindWholeWord(knownNames, name, ctx.caseSensitive) != 0)
        return refuse(ChoiceTest::NameInMenu, Answer::Ok, inMenuMessage, inMenuExplanation);
      // Goes by the text of the path, so it also catches a copy below a folder of that name that
      // is not the current output folder. The test after the scan goes by the current output path
      // instead.
      if (text::contains(path, kOutputName))
        return refuse(ChoiceTest::Duplicate, Answer::ChooseOrCancel,
                      "You have selected your duplicate web folder instead of the original.",
                      duplicateExplanation);
    }
    if (text::contains(item, "index")) {
      indexFile = true;
      // Both flags are set by now, so further names could not change the outcome.
      break;
    }
  }

  // These hold whatever the folder holds.
  for (std::size_t i = 0; i < menuNames.size(); ++i)
    if (platform::isSamePath(path, ctx.menuPaths[i]) || text::equalsCI(name, menuNames[i]))
      return refuse(ChoiceTest::NameInMenu, Answer::Ok, inMenuMessage, inMenuExplanation);
  // Needed besides the test in the scan, for folders without web files and for an output folder
  // with another name.
  if (inOutput)
    return refuse(ChoiceTest::Duplicate, Answer::ChooseOrCancel,
                  "You have selected your duplicate web folder instead of the original.",
                  duplicateExplanation);
  // The output folder itself was refused further up, so only a folder above it gets here.
  if (!ctx.outputPath.empty() && platform::isSameOrInside(ctx.outputPath, path))
    return refuse(ChoiceTest::HoldsOutput, Answer::ChooseOrCancel,
                  "You may not choose a folder that holds the Rerozovar Output folder.",
                  "The Rerozovar Output folder is:" + kBrk + kBrk + ctx.outputPath + kBrk + kBrk +
                      "Please choose your web folder itself or cancel.");
  // The backup copy and the logs are the program's own: what its jobs find
  // there that is no longer the web folder's they delete.
  for (const auto& own : ctx.ownFolders) {
    // Tells the two directions apart for the message; the own folder itself counts as inside.
    const bool inside = platform::isSameOrInside(path, own);
    if (inside || platform::isSameOrInside(own, path))
      return refuse(ChoiceTest::OwnFolder, Answer::ChooseOrCancel,
                    inside ? "You may not choose a folder inside Trimora's own data folder."
                           : "You may not choose a folder that holds Trimora's own data folder.",
                    "Trimora keeps its logs and the backup copy of your web folders in:" + kBrk +
                        kBrk + own + kBrk + kBrk +
                        "Please choose your web folder itself or cancel.");
  }
  for (const auto& other : ctx.menuPaths) {
    // A folder that is itself in the menu was refused by the loop over menuNames, so what is left
    // here is real nesting, in either direction.
    const bool inside = platform::isSameOrInside(path, other);
    if (inside || platform::isSameOrInside(other, path))
      return refuse(ChoiceTest::Nested, Answer::ChooseOrCancel,
                    inside ? "The chosen folder lies inside a web folder of your Web Folder Menu."
                           : "The chosen folder holds a web folder of your Web Folder Menu.",
                    "The web folder is:" + kBrk + kBrk + other + kBrk + kBrk +
                        "A web folder may neither lie inside another one nor hold one. Please "
                        "choose another folder or cancel.");
  }

  // Only the wizard asks these two questions. A folder without web files gets both, the one about
  // the index file first, because indexFile is set only for a web file.
  if (ctx.wizardShown && !indexFile)
    out.push_back({ChoiceTest::NoIndexFile, Answer::ChooseOrContinue,
                   "The main directory of this web folder does not contain an index file. Do you "
                   "want to choose again or continue?",
                   "An example of an index file is " + kDQ + "index.html" + kDQ + " or " + kDQ +
                       "index.php" + kDQ + "."});
  if (ctx.wizardShown && !webFile)
    out.push_back({ChoiceTest::NoWebFile, Answer::ChooseOrContinue,
                   "This folder does not contain HTML files. Do you want to choose again or "
                   "continue?",
                   "If you have chosen the folder that contains all of your web folders, you "
                   "should choose the most important one of those web folders. Later you can add "
                   "the other ones by choosing 'Add Web Folder...' from the Configure menu."});
  return out;
}

// Returns the accepted path in folder form, or an empty string when the user cancels or a finding
// allows no other choice. The folder is looked at anew in each round through the look callback.
std::string ChooseWebFolder(Dialogs& dialogs, const ChooseFolder& chooseFolder,
                            const ChoiceContext& ctx,
                            const std::function<ChoiceView(const std::string&)>& look) {
  if (!chooseFolder) return {};
  for (;;) {
    const std::string chosen =
        chooseFolder({kChooseWebFolderPrompt, "", ctx.folders.sitesOrDocuments()});
    if (chosen.empty()) return {};
    bool again = false;
    // The findings hold their own strings, so they stay valid after the view made for this call is
    // gone.
    for (const ChoiceFinding& f : WebFolderChoiceTests(look(chosen), ctx)) {
      // These findings leave nothing to decide here: the user has to change something first, so
      // the choice ends without a new chooser.
      if (f.answer == Answer::Ok) {
        MessageModule::Message(dialogs, f.message, f.explanation, "OK", 1);
        return {};
      }
      bool extra = false;
      // The first button opens the chooser again for both kinds of question; only the meaning of
      // the second differs.
      const bool choose = ConfirmModule::Confirm(
          dialogs, extra, f.message, f.explanation, "Choose...",
          f.answer == Answer::ChooseOrCancel ? "Cancel" : "Continue", 1);
      if (choose) {
        again = true;
        break;
      }
      // "Continue" falls through to the next finding, so the user has to agree to each question in
      // turn.
      if (f.answer == Answer::ChooseOrCancel) return {};
    }
    // Reached without again only when there were no findings or each was answered with "Continue".
    if (!again) return folderPathForm(chosen);
  }
}

}  // namespace trimora::webfolders
