/*
 * Builds the text pieces of the event log and judges whether the field that shows the log must be
 * emptied first. The functions share no state: each works on its arguments alone. The text from
 * webFolderTag fits the tag of header, and the folder from pathPrefix is what webFolderShortForm
 * cuts out of a line.
 */
#include "duplicate/EventLog.h"

#include "text/Text.h"

namespace trimora::dup::EventLog {

std::string webFolderTag(int menuRows, std::string_view currentRowText) {
  if (menuRows <= 1) return {};
  std::string_view label = currentRowText;
  // Text without the separator counts as the label as a whole; "Shop   |   /home/u/Sites/shop/"
  // gives "-Shop- ".
  if (std::size_t bar = label.find("   |   "); bar != std::string_view::npos)
    label = label.substr(0, bar);
  return "-" + std::string(label) + "- ";
}

std::string header(std::string_view jobWord, std::string_view tag, std::time_t start) {
  std::tm local{};
  ::localtime_r(&start, &local);
  char date[64] = {};
  char time[64] = {};
  std::strftime(date, sizeof date, "%x", &local);
  std::strftime(time, sizeof time, "%X", &local);
  std::string out(jobWord);
  out += tag;
  out += kTitle;
  out += date;
  out += " - ";
  out += time;
  out += "\n\n";
  return out;
}

std::string duplicateShortForm(std::string_view line, std::string_view outputPath) {
  // The replacement ends with "/", so outputPath must end with it too, or the slash is doubled in
  // the line.
  if (outputPath.empty()) return std::string(line);
  return text::replaceFirst(line, outputPath, "Rerozovar Output/");
}

std::string pathPrefix(std::string_view webFolderPath) {
  const std::size_t n = text::countFieldsBytes(webFolderPath, "/");
  // Empty fields at both ends count: "/home/u/Sites/shop/" has 6, and the first 3 give "/home/u/".
  // Below 4 the unsigned n - 3 would be 0 or wrap around.
  if (n < 4) return {};
  std::string out;
  for (std::size_t i = 1; i <= n - 3; ++i) {
    out += text::nthFieldBytes(webFolderPath, "/", i);
    out += '/';
  }
  return out;
}

std::string webFolderShortForm(std::string_view line, std::string_view prefix) {
  if (prefix.empty()) return std::string(line);
  return text::replaceFirst(line, prefix, "");
}

bool emptiesCodeField(std::string_view codeFieldText) {
  return codeFieldText.find('<') != std::string_view::npos ||
         codeFieldText.find('{') != std::string_view::npos || text::contains(codeFieldText, "-rw");
}

std::string separatorBlock() { return " \n" + std::string(kSeparator) + "\n"; }

std::string optimizedNowNotice(bool optimizeJPEGimages) {
  std::string out =
      " \nATTENTION: Files that needed to be optimized have been optimized right away.\n";
  if (!optimizeJPEGimages)
    out += "Any JPEG and/or PNG images have not been optimized because you have disabled that "
           "option.\n";
  out += kSeparator;
  out += "\n";
  return out;
}

}  // namespace trimora::dup::EventLog
