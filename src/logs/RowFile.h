#pragma once
// The file a log row means, and how the code editor names it.
//
// A row left by a run carries the file it is about (itemPath, the core's
// own record); the row's place (web folder, duplicate, directly in the
// output folder) picks the web folder's file or its copy. A row read back
// from text (a history log, a rebuilt current log) has only its label,
// "Site/sub/a.html": its first component names a web folder, of any of the
// web folders a history log holds rows of, and the rest is a plain
// relative path. A copy is found below the save path, in the duplicate's
// top folder of that name (in any letter case); a web folder's own file
// below the web folder of the menu that bears the name. Paths are never
// matched by searching for a folder's name inside a path, and a label that
// leads anywhere else is refused.

#include <string>
#include <vector>

namespace trimora::logs {

struct RowFileInput {
  std::string logItem;   // cell 0 of the row as shown
  std::string itemPath;  // the row's file as the run stored it, "" when read back
  int functionIndex = 0;
  bool logItemOut = false;    // the label ends with "*"
  bool fileInOrigWF = false;  // a check log's row about the web folder's own page
  std::string webFolderPath;  // the current web folder, ending "/"
  std::string webFolderName;
  std::vector<std::string> webFolderPaths;  // every web folder of the menu, ending "/"
  std::string outputPath;     // the Rerozovar Output folder, ending "/"
  std::string savePath;       // where the last run wrote its copies; "" : outputPath
  bool capitals = false;      // the duplicates bear their web folders' names in capitals
};

enum class RowPlace { Original, Duplicate, Output };

struct RowFile {
  std::string rowPath;  // the label without trailing blanks and "*"
  RowPlace place = RowPlace::Duplicate;
  std::string path;     // "" when the row leads to no file
};

RowFile resolveRowFile(const RowFileInput& in);

// What the code editor shows for a row's file: its title, the path label
// and the caption of its save button ("Save..." asks whether the changes go
// to the web folder or to the duplicate).
struct EditorLabels {
  std::string title;
  std::string pathLabel;
  std::string saveCaption;
};
EditorLabels editorLabels(const RowFileInput& in, const RowFile& file);

}  // namespace trimora::logs
