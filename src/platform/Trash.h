#pragma once
// The user's trash, as the freedesktop desktops keep it: a folder
// "$XDG_DATA_HOME/Trash" (else "~/.local/share/Trash") with "files/" for
// what was thrown away and "info/" for one ".trashinfo" note per item that
// tells the file manager where it came from, so it can be put back.

#include <string>

#include "platform/Files.h"

namespace trimora::platform {

// The trash folder of the user's home, ending with "/".
std::string homeTrashFolder();

// Moves the file or folder at path into the home trash under its own name
// (or "name.2", "name.3"... when taken) and writes its note. The move is a
// rename: an item on another file system than the trash is refused
// (EXDEV), never copied. Nothing is moved when the note cannot be written.
FileResult moveToTrash(const std::string& path);

}  // namespace trimora::platform
