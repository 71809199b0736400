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

#include <functional>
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

  // Existed: read. Created: it was missing and has been written with the
  // header line. Unreadable: it exists but could not be read; the text
  // starts empty and putText refuses to overwrite the file. NotCreated: it
  // was missing and could not be written.
  enum class Load { Existed, Created, Unreadable, NotCreated };

  // Binds the object to folder/name and loads it (see Load); lastError
  // tells why for the last two.
  Load load(const std::string& folder, const std::string& name);
  // True when the file existed and was read.
  bool getText(const std::string& folder, const std::string& name) {
    return load(folder, name) == Load::Existed;
  }
  // Writes the text plus one line end, atomically. False (with lastError)
  // when the write failed or the file was unreadable when loaded.
  bool putText();

  // Missing section or key: "". An operation that fails inside (memory)
  // leaves PrefText as it was and reports its P3/P4/P5 message to the sink.
  std::string readItem(std::string_view section, std::string_view key) const;
  void writeItemString(std::string_view section, std::string_view key, std::string_view value);
  void writeItemBoolean(std::string_view section, std::string_view key, bool value);

  const std::string& path() const { return path_; }
  const std::string& lastError() const { return lastError_; }
  // After a failed load of an existing file, allows putText to replace it
  // (the reset command does so on purpose).
  void allowOverwrite() { unreadable_ = false; }
  // Where the P3/P4/P5 messages go (the one-line alert); none by default.
  void setErrorSink(std::function<void(std::string_view)> sink) { errorSink_ = std::move(sink); }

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
  std::string readItemUnchecked(std::string_view section, std::string_view key) const;
  void writeItemUnchecked(std::string_view section, std::string_view key, std::string_view value);
  void report(std::string_view message) const {
    if (errorSink_) errorSink_(message);
  }

  std::string path_;
  std::string lastError_;
  bool unreadable_ = false;
  std::function<void(std::string_view)> errorSink_;
};

}  // namespace trimora
