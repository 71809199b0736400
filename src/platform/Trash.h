#pragma once
// The user's trash, as the freedesktop desktops keep it: a folder
// "$XDG_DATA_HOME/Trash" (else "~/.local/share/Trash") with "files/" for
// what was thrown away and "info/" for one ".trashinfo" note per item that
// tells the file manager where it came from, so it can be put back. An
// item on another file system than the home goes to that file system's own
// trash, in the folder at its top (its mount point): "$top/.Trash/$uid"
// when the administrator made "$top/.Trash" (a real folder with the sticky
// bit), else "$top/.Trash-$uid"; its note names the item relative to $top.

#include <string>

#include "platform/Files.h"

namespace trimora::platform {

// The trash folder of the user's home, ending with "/".
std::string homeTrashFolder();

// Moves the file or folder at path into the trash of its file system under
// its own name (or "name.2", "name.3"... when taken) and writes its note.
// The move is a rename, never a copy: when no trash of the item's own file
// system can be used, the item stays and the result says why. Nothing is
// moved when the note cannot be written.
FileResult moveToTrash(const std::string& path);

}  // namespace trimora::platform
