#pragma once
// The preferences file "Trimora Preferences": its whole text held in memory
// and read or written key by key inside bracketed sections.
//
// Layout of the text (lines end with LF on Linux; CR and CR LF are read too):
//   This file has been created by Trimora from Velmark Software.
//   " "                    one blank: the separator line before a section
//   [Section name]
//   key=value
// A section's body runs from the line after its header up to the next "[".
// Values never hold a line end or a bracket: on write, line ends become TAB
// and "[" / "]" become "!@{" / "!@}"; on read the brackets come back.

#include <string>
#include <string_view>

namespace trimora {

class PrefFileItem {
 public:
  static constexpr std::string_view kHeader =
      "This file has been created by Trimora from Velmark Software.";
  static constexpr std::string_view kReadError =
      "An error type P3 occurred while saving the preferences.";
  static constexpr std::string_view kWriteBooleanError =
      "An error type P4 occurred while saving the preferences.";
  static constexpr std::string_view kWriteStringError =
      "An error type P5 occurred while saving the preferences.";

  enum class Load { Existed, Created, Unreadable };

  // Binds the object to folder/name and loads it. A missing file is created
  // with the header line. An existing file that cannot be read is left
  // alone: the text starts empty and putText refuses to overwrite it.
  Load load(const std::string& folder, const std::string& name);
  // True when the file existed and was read.
  bool getText(const std::string& folder, const std::string& name) {
    return load(folder, name) == Load::Existed;
  }
  // Writes the text plus one line end, atomically. False (with lastError)
  // when the write failed or the file was unreadable when loaded.
  bool putText();

  std::string readItem(std::string_view section, std::string_view key) const;
  void writeItemString(std::string_view section, std::string_view key, std::string_view value);
  void writeItemBoolean(std::string_view section, std::string_view key, bool value);

  const std::string& path() const { return path_; }
  const std::string& lastError() const { return lastError_; }
  // After a failed load of an existing file, allows putText to replace it
  // (the reset command does so on purpose).
  void allowOverwrite() { unreadable_ = false; }

  std::string PrefText;  // the whole text, lines ending with "\n"

  static std::string escapeValue(std::string_view value);
  static std::string unescapeValue(std::string_view value);

 private:
  struct Body {
    std::size_t begin = std::string::npos;  // first byte of the body
    std::size_t end = std::string::npos;    // the next "[" or the text's end
  };
  Body findSection(std::string_view section) const;
  // Start of the key's line inside the body, or npos.
  std::size_t findKey(const Body& body, std::string_view key) const;

  std::string path_;
  std::string lastError_;
  bool unreadable_ = false;
};

}  // namespace trimora
