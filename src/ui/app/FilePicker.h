#pragma once
// Choosing files and folders. Windows ask through this interface, so that
// tests can answer with a scripted double; the program uses QtFilePicker.
// Called on the UI thread only, from a user's own action.

#include <functional>
#include <string>
#include <vector>

namespace trimora::ui {

struct PickRequest {
  enum class Mode { OpenFile, OpenFiles, Folder, Save };
  Mode mode = Mode::OpenFile;
  std::string title{};        // the dialog's title
  std::string prompt{};       // the text above the list ("" for none)
  std::string actionCaption{};  // the action button ("" : the dialog's own)
  std::string cancelCaption{};  // the cancel button ("" : the dialog's own)
  std::string startFolder{};  // "" : the home folder
  std::string suggestedName{};  // Save: the name offered
  std::vector<std::string> nameFilters{};  // "Web pages (*.htm *.html)"; none: every file
  // Of the files the name filters let through, those the dialog lists, by
  // name (folders are always listed); none: all of them. Where a dialog
  // can take no such test, the name filters alone decide.
  std::function<bool(const std::string& name)> acceptsFile{};
};

class FilePicker {
 public:
  virtual ~FilePicker() = default;
  // The chosen items as absolute paths, folders ending with "/"; empty
  // when the user cancelled.
  virtual std::vector<std::string> pick(const PickRequest& request) = 0;
};

}  // namespace trimora::ui
