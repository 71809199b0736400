#pragma once
// The desktop's default handlers: the browser for web addresses and the
// application the desktop opens a file with (a text editor for a log).
// The user interface implements this; core code and tests only see it.

#include <string>

namespace trimora::platform {

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Opens url ("http://...", "mailto:...", "file://...") in its default
  // handler. False when the desktop could not hand it over.
  virtual bool openUrl(const std::string& url) = 0;
  // Opens the local file at path in the application the desktop chooses.
  virtual bool openFile(const std::string& path) = 0;
};

}  // namespace trimora::platform
