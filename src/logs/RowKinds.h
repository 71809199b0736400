#pragma once
// The kinds of log row, told by the start of the first cell alone, letter
// case ignored: a heading row begins with "- " (dash and blank) or is
// dashes alone, so a file whose row begins with "-" (a web folder named
// "-Shop") is a file row; a summary row begins with
// "Original Total Size", "Orig. Total Size" or "Average load"; a blank row
// has fewer than two characters; every other row names a file, an image
// when the cell holds one of the image extensions anywhere.

#include <string_view>

namespace trimora::logs {

enum class RowKind { Heading, Summary, Blank, File, Image };

bool isHeading(std::string_view cell0);
bool isSummary(std::string_view cell0);
bool isBlank(std::string_view cell0);  // fewer than 2 characters (not bytes)
// Names a JPEG or PNG image (FileKinds), with or without the "*" of a
// file outside the web folder.
bool namesImage(std::string_view cell0);

// Heading first, then summary, then blank; a file row is an image row when
// it names an image.
RowKind kindOf(std::string_view cell0);

// A heading or a summary row (the blank test left out).
inline bool isHeadingOrSummary(std::string_view cell0) {
  return isHeading(cell0) || isSummary(cell0);
}
// A row that names a file (image rows included).
inline bool isFileRow(std::string_view cell0) {
  const RowKind k = kindOf(cell0);
  return k == RowKind::File || k == RowKind::Image;
}

}  // namespace trimora::logs
