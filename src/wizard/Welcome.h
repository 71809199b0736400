#pragma once
// The first-run wizard's rules, without widgets: what each of its five
// pages shows and enables, the step line, the connection choices, the
// summary, and where the Rerozovar Output folder goes and how it is made.
// The window (ui/guidance/Welcome) shows and applies them.
//
// Folder paths end with "/".

#include <string>
#include <string_view>

namespace trimora::wizard {

inline constexpr int kPageCount = 5;
inline constexpr int kWebFolderPage = 1;
inline constexpr int kOutputPage = 2;
inline constexpr int kConnectionPage = 3;
inline constexpr int kSummaryPage = 4;

inline constexpr std::string_view kStepLineStart =
    "This wizard will guide you through the configuration process - Step ";

// The controls that change with the page.
struct PageControls {
  bool backEnabled = false;
  bool browseShown = false;
  std::string_view nextCaption;
  bool quitEnabled = true;
};
// page: 0 to 4; any other value is taken as the nearest page.
PageControls pageControls(int page);
// The step line of a page: it always ends with the step, page + 1.
std::string stepLine(int page);

// The connection method of page 3 and what it sets.
enum class Connection { Permanent, Dialup, None };
struct ConnectionChoice {
  std::string_view method;  // the word of the summary line
  bool directConnect = false;
  bool checkUpdate = false;
  bool dialupNoteShown = false;  // the note under the choices
};
ConnectionChoice connectionChoice(Connection c);

inline constexpr std::string_view kNoConnectionChosen = "Please select your Internet connection method.";
inline constexpr std::string_view kNoAutomaticDialing = "Trimora does not automatically start dialing.";

// The five lines of the summary page, joined by "\n".
std::string summary(std::string_view webFolderPath, std::string_view outputPath,
                    std::string_view connectionMethod);
// The text under the summary: shorter when the web folder already has a
// duplicate in the chosen output folder (nothing will be copied then).
std::string exitText(bool duplicateExists);

// The output folder.
inline constexpr std::string_view kOutputFolderName = "Rerozovar Output";

// The folder that holds the web folder: the default place of the output
// folder. "" for a path that has no parent ("/", "").
std::string parentFolder(std::string_view webFolderPath);

// Whether a folder chosen with Browse may hold the Rerozovar Output folder.
// The duplicate job refuses an output folder inside the web folder, and a
// duplicate on another file system could not be moved or linked to by a
// rename, so both are refused here already, with the web folder itself. So
// is a folder whose "Rerozovar Output" is the web folder or holds it (the
// main window's relocation refuses such a place too): a run would write
// its duplicate into the web folder or around it.
enum class OutputParent { Usable, WebFolderItself, InsideWebFolder, HoldsWebFolder, OtherFileSystem };
OutputParent checkOutputParent(const std::string& chosen, const std::string& webFolderPath);
// The question of a refused choice ("Choose..." / "Stop"); "" for Usable.
std::string_view refusalQuestion(OutputParent verdict);

// Next on page 1 when the default place is refused (a web folder itself
// named "Rerozovar Output").
inline constexpr std::string_view kBesideRefused =
    "The Rerozovar Output folder cannot go beside your web folder: the folder of that name there is "
    "your web folder.";
inline constexpr std::string_view kBesideRefusedWhy =
    "Click Browse to choose another place for it.";

inline constexpr std::string_view kCouldNotCreate = "Could not create the Rerozovar Output folder.";


// Makes (or takes, when there is one already) the Rerozovar Output folder
// inside parent. Only that one folder is made: a parent that has gone is
// a failure, never made anew.
struct OutputPlace {
  bool ok = false;
  std::string outputPath;     // parent + "Rerozovar Output/"
  bool duplicateExists = false;  // it holds a folder named like the web folder
  std::string error;          // why not, when !ok: the folder and the system's reason
};
OutputPlace makeOutputFolder(const std::string& parent, const std::string& webFolderName);

inline constexpr std::string_view kCouldNotCreateWhy = "Maybe the selected volume is locked or full.";
// The explanation of that message: the reason, then the likely cause.
std::string couldNotCreateWhy(const OutputPlace& failed);

}  // namespace trimora::wizard
