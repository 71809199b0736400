#pragma once
// Reading a page into the code editor and writing it back: the only place
// where the program writes into the user's web folder.
//
// A page is read as bytes and decoded by its own character set
// (text/Charset); the editor works on UTF-8 text whose lines end with LF.
// It is written back in the set it was read in (or the one its edited
// declaration now names), with the line ends it was read with, through a
// temporary file in the same folder and a rename, keeping the file's owner,
// mode and user attributes (labels) (platform::overwriteFile). A link is
// written through to its file; a locked file is left as it is. Its
// modification time advances, so smart handling sees the edit. A page the
// user has not changed is not written back at all.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/Dialogs.h"
#include "platform/Files.h"

namespace trimora::editor {

// Where the edited file lies: the web folder itself, the duplicate web
// folder, or an optimized copy in the Rerozovar Output folder.
enum class EditedFileKind { Original, Duplicate, Optimized };

// The bytes of a file as the editor read or wrote them, to see at the
// save whether another program has changed the file meanwhile.
struct OnDisk {
  bool known = false;
  std::size_t size = 0;
  std::size_t digest = 0;
};
OnDisk onDiskOf(std::string_view bytes);

// How the page was stored, to store it the same way.
struct PageForm {
  std::string charset = "UTF-8";  // the set it was read in
  std::string declared;           // its declaration when read ("" for none)
  std::string lineEnd = "\n";     // "\r\n", "\r" or "\n": the one most lines end with
  // A page whose lines end in more than one way: its decoded text as read,
  // with its own line ends; "" for a page of one line end.
  std::string mixed;
  // The page began with a byte-order mark, which the edit field drops.
  bool marked = false;
  // The file as it was read (or last saved).
  OnDisk read;
};

struct LoadedPage {
  std::string text;  // UTF-8, lines ending with LF
  PageForm form;
};

// The line end most lines of text end with; LF when it has none (ties go
// to the one met first).
std::string lineEndOf(std::string_view text);

// The editor's text (LF line ends) with the page's line ends. On a page of
// mixed line ends every line the edit left as it was keeps the one it was
// read with: the lines before the first changed line and after the last
// one, and each line of a changed stretch that kept its number of lines;
// the other lines get the page's most common one. Linear in the text.
std::string withLineEnds(std::string_view textLf, const PageForm& form);

// Reads and decodes the file at path.
platform::FileResult loadPage(const std::string& path, LoadedPage& out);

struct EncodedText {
  std::optional<std::string> bytes;
  std::string charset;  // the set it is written in
  // Without bytes: the offset in the given text of the first character the
  // set cannot hold.
  std::size_t unfitAt = std::string_view::npos;
};
// textLf: the editor's text (UTF-8, LF line ends).
EncodedText encodeForSaving(std::string_view textLf, const PageForm& form);

// The web folder's file that a file of its duplicate stands for: the
// duplicate's top folder replaced by the web folder, as whole path
// components. "" when the file does not lie inside the duplicate or the
// result, its links resolved, would lie outside the web folder.
std::string originalFileOf(const std::string& duplicateFile, const std::string& duplicateTop,
                           const std::string& webFolderPath);

// Unchanged: the text is the file's as read, and the file it was read
// from is where it would go: nothing was written.
enum class SaveOutcome { Saved, Unchanged, Cancelled, Failed };

struct SaveRequest {
  EditedFileKind kind = EditedFileKind::Optimized;
  std::string f2;  // the edited file
  std::string textLf;
  bool changed = true;  // the user changed the text since it was read
  PageForm form;
  std::string webFolderPath;  // the current web folder, ending "/"
  std::string duplicateTop;   // its duplicate in the output folder, ending "/"
  std::string outputPath;     // the Rerozovar Output folder
};

struct SaveResult {
  SaveOutcome outcome = SaveOutcome::Failed;
  std::string written;  // the file written, when Saved
  // The edited file as the save left it, when it wrote that file.
  OnDisk edited;
  // A character the page's set cannot hold: its offset in textLf.
  std::size_t unfitAt = std::string_view::npos;
};

// The editor's Save: encodes the text (a character the set cannot hold is
// reported and nothing is asked or written), asks where a duplicate's
// changes go (the web folder's file or the duplicate) and, before the web
// folder's own file is overwritten directly, whether to go on; then writes.
// A file of the duplicate or the output folder is written only inside the
// output folder, the web folder's counterpart of a duplicate only inside
// the web folder, wherever their links lead. The edited file, changed or
// removed by another program since it was read, is written over only when
// the user says so (Return cancels). A text the user has not
// changed is not written where it was read from (no question is asked
// about that file); a duplicate's text still goes to the web folder's file
// when the user says so. Every failure is reported through dialogs.
// extraCancelButton is the three-button flag of ConfirmModule::Confirm,
// False again afterwards.
SaveResult SaveChanges(const SaveRequest& request, Dialogs& dialogs, bool& extraCancelButton);

}  // namespace trimora::editor
