#pragma once
// The desktop's default handlers: the browser for web addresses, the
// application the desktop opens a file with, and its text editor (for a
// log, whose name has no extension).
// The user interface implements this; core code and tests only see it.

#include <string>

namespace trimora::platform {

// The id of the program's desktop entry (io.github.trimora.Trimora.desktop).
inline constexpr const char* kDesktopEntryId = "io.github.trimora.Trimora";

// What became of a page handed to the desktop.
enum class PageOpening {
  Opened,        // its program has it
  NoOtherOpener, // the desktop opens such pages with this program, or with none
  Failed,        // its program could not be started
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Opens url ("http://...", "mailto:...", "file://...") in its default
  // handler. False when the desktop could not hand it over.
  virtual bool openUrl(const std::string& url) = 0;
  // Opens the local file at path in the application the desktop chooses.
  virtual bool openFile(const std::string& path) = 0;
  // Opens the local file at path in a text editor, whatever its name says
  // (platform/TextEditor). False when no editor could be started. A
  // desktop that knows no better opens it as any file.
  virtual bool openTextFile(const std::string& path) { return openFile(path); }
  // Opens the local page at path in the program the desktop opens such
  // pages with (the web browser), never in this program. A desktop that
  // knows no better opens it as any file.
  virtual PageOpening openPage(const std::string& path) {
    return openFile(path) ? PageOpening::Opened : PageOpening::Failed;
  }
};

}  // namespace trimora::platform
