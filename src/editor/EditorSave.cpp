/*
 * Loads a page into the editor's form, with LF line ends, and writes the edited text back in the
 * page's own character set, line ends and byte-order mark. loadPage records in a PageForm what the
 * edit field cannot keep; encodeForSaving later reads that record to rebuild the bytes.
 * SaveChanges runs the whole save: it encodes first, then lets the kind of file decide the
 * question, the target and the overwrite rules, then checks whether the edited file changed on
 * disk, and writes last. A refusal or a cancelled question on that path returns before the write.
 */
#include "editor/EditorSave.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "platform/Paths.h"
#include "processing/RunPaths.h"
#include "text/Charset.h"
#include "text/Text.h"

namespace trimora::editor {

namespace {

constexpr const char* kNotSaved = "Could not overwrite existing file. Changes have not been saved.";

void notSaved(Dialogs& dialogs, std::string_view why) {
  MessageModule::Message(dialogs, kNotSaved, why, "OK", static_cast<int>(DialogIcon::Caution));
}

// The character at offset of a UTF-8 text and the number of its line.
std::pair<std::string, std::size_t> characterAt(std::string_view text, std::size_t offset) {
  // A byte of the form 10xxxxxx continues a UTF-8 character, so the end moves on until the next
  // character starts. The offset must not lie beyond the text, or substr throws.
  std::size_t end = offset + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  // Lines are counted from 1 by the LFs before the offset, which fits the editor's text because
  // its line ends are LF.
  std::size_t line = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i)
    if (text[i] == '\n') ++line;
  return {std::string(text.substr(offset, end - offset)), line};
}

}  // namespace

OnDisk onDiskOf(std::string_view bytes) {
  // std::hash promises equal results only within one run of the program, so a digest may be
  // compared in memory but not stored for a later run.
  return {.known = true, .size = bytes.size(), .digest = std::hash<std::string_view>{}(bytes)};
}

namespace {

// Whether the file at path no longer holds the bytes the editor read; a
// file that cannot be read counts as changed.
bool changedMeanwhile(const std::string& path, const OnDisk& read) {
  // Without a record of what was read there is nothing to compare, and the save goes on without a
  // question.
  if (!read.known) return false;
  std::string bytes;
  if (!platform::readFile(path, bytes)) return true;
  // Contents are compared, not dates: a file that was written again with the same bytes counts as
  // unchanged.
  const OnDisk now = onDiskOf(bytes);
  return now.size != read.size || now.digest != read.digest;
}

// Asks before the edited file, changed elsewhere, is written over.
bool overwriteChangedFile(Dialogs& dialogs, const std::string& path) {
  bool noThird = false;
  // changedMeanwhile is also true for a file that exists but cannot be read; that one is described
  // as changed, not as gone.
  const bool gone = !platform::exists(path);
  return ConfirmModule::Confirm(
      dialogs, noThird,
      "The file \"" + platform::baseName(path) + "\" was " +
          (gone ? "moved or deleted" : "changed") + " by another program since it was opened.",
      gone ? "If you save, the file is made again with the text of the editor."
           : "If you save, the changes made there are lost. Cancel, close the editor without "
             "saving and open the file again to see them.",
      "Save Anyway", "Cancel", static_cast<int>(DialogIcon::Caution), SafeChoice::Cancel,
      ReturnGives::Cancel);
}

}  // namespace

std::string lineEndOf(std::string_view text) {
  // The most frequent line end wins, and a tie goes to the one the text uses first, if it is among
  // the most frequent. "a\r\nb\nc" has one of each and gives "\r\n".
  std::size_t crlf = 0, cr = 0, lf = 0;
  std::string first;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      const bool pair = i + 1 < text.size() && text[i + 1] == '\n';
      ++(pair ? crlf : cr);
      if (first.empty()) first = pair ? "\r\n" : "\r";
      // Steps over the LF of the pair, which would otherwise be counted a second time as a lone
      // LF.
      if (pair) ++i;
    } else if (text[i] == '\n') {
      ++lf;
      if (first.empty()) first = "\n";
    }
  }
  const std::size_t most = std::max({crlf, cr, lf});
  if (most == 0) return "\n";
  const auto countOf = [&](std::string_view end) { return end == "\r\n" ? crlf : end == "\r" ? cr : lf; };
  if (countOf(first) == most) return first;
  // Reached when the first line end is not among the most frequent: CRLF is then preferred to LF,
  // and LF to CR.
  return crlf == most ? "\r\n" : lf == most ? "\n" : "\r";
}

namespace {

// Whether some line of text ends otherwise than with end.
bool endsOtherwise(std::string_view text, std::string_view end) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      const bool pair = i + 1 < text.size() && text[i + 1] == '\n';
      if (end != (pair ? "\r\n" : "\r")) return true;
      if (pair) ++i;
    } else if (text[i] == '\n' && end != "\n") {
      return true;
    }
  }
  return false;
}

// A text's lines with the line end of each; the last has none (it is
// empty when the text ends with a line end).
struct Line {
  // Both are views into the text given to linesOf, which must outlive the lines.
  std::string_view content, end;
};
std::vector<Line> linesOf(std::string_view text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    const std::size_t endSize = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    lines.push_back({text.substr(start, i - start), text.substr(i, endSize)});
    i += endSize - 1;
    start = i + 1;
  }
  // The rest is added even when empty, so the result is never empty and n line ends give n + 1
  // lines: "a\nb\n" gives "a", "b" and "".
  lines.push_back({text.substr(start), {}});
  return lines;
}

}  // namespace

std::string withLineEnds(std::string_view textLf, const PageForm& form) {
  if (form.mixed.empty())
    return form.lineEnd == "\n" ? std::string(textLf) : text::replaceAllBytes(textLf, "\n", form.lineEnd);
  // For a page with mixed line ends, the old and new lines are matched from both ends, so that
  // lines the user did not touch get back the line end they had.
  const std::vector<Line> was = linesOf(form.mixed);
  const std::vector<Line> now = linesOf(textLf);
  const std::size_t shorter = std::min(was.size(), now.size());
  std::size_t head = 0;
  while (head < shorter && was[head].content == now[head].content) ++head;
  // The tail may take only what the head left of the shorter text; otherwise one line could be
  // matched from both sides.
  std::size_t tail = 0;
  while (tail < shorter - head &&
         was[was.size() - 1 - tail].content == now[now.size() - 1 - tail].content)
    ++tail;
  // A changed stretch of as many lines as before: line for line.
  const bool sameCount = was.size() == now.size();
  std::string out;
  out.reserve(textLf.size() + textLf.size() / 8);
  for (std::size_t i = 0; i < now.size(); ++i) {
    out += now[i].content;
    if (now[i].end.empty()) continue;
    // Stays empty for a line in a changed stretch when the number of lines differs, as no old line
    // corresponds to it.
    std::string_view end;
    if (i < head) end = was[i].end;
    else if (i >= now.size() - tail) end = was[was.size() - (now.size() - i)].end;
    else if (sameCount) end = was[i].end;
    out += end.empty() ? std::string_view(form.lineEnd) : end;
  }
  return out;
}

platform::FileResult loadPage(const std::string& path, LoadedPage& out) {
  std::string bytes;
  // A failed read returns before out is touched.
  if (platform::FileResult r = platform::readFile(path, bytes); !r) return r;
  text::DecodedPage page = text::decodePage(bytes);
  out.form.charset = std::move(page.charset);
  out.form.declared = std::move(page.declared);
  out.form.marked = page.text.starts_with(text::kUtf8ByteOrderMark);
  // Taken from the raw bytes, because changedMeanwhile compares it with the raw bytes of the file
  // on disk.
  out.form.read = onDiskOf(bytes);
  out.form.lineEnd = lineEndOf(page.text);
  out.text = text::normalizeLineEnds(page.text, "\n");
  // The original text is kept only when its line ends differ among themselves; an empty mixed
  // tells withLineEnds that a plain replacement will do. This comes last because it needs lineEnd
  // and moves page.text away.
  out.form.mixed = endsOtherwise(page.text, out.form.lineEnd) ? std::move(page.text) : std::string();
  return {true, {}};
}

EncodedText encodeForSaving(std::string_view textLf, const PageForm& form) {
  EncodedText out;
  out.charset = text::charsetForSaving(textLf, form.charset, form.declared);
  std::string stored = withLineEnds(textLf, form);
  // A page in UTF-16 or UTF-32 of either byte order was read by its
  // byte-order mark, and a page in UTF-8 may begin with one; an edit field
  // does not keep it: it goes back first.
  const bool wantsMark = text::readByByteOrderMark(out.charset) ||
                         (form.marked && text::isUtf8Name(out.charset));
  // Holds the number of bytes put in front, 0 if the text already begins with the mark. A failure
  // offset in stored is reduced by it to fit the editor's text: with the 3 bytes of the mark,
  // offset 10 becomes 7. If line ends grew as well, that shift is not enough, and the LF text is
  // encoded again to find the place.
  const std::size_t marked =
      wantsMark && !stored.starts_with(text::kUtf8ByteOrderMark) ? text::kUtf8ByteOrderMark.size() : 0;
  if (marked) stored.insert(0, text::kUtf8ByteOrderMark);
  text::EncodedPage page = text::encodePage(stored, out.charset);
  if (page.bytes) {
    out.bytes = std::move(page.bytes);
    return out;
  }
  // Where the editor's own text fails (its line ends are one byte): the
  // same offset while every line end stayed one byte.
  out.unfitAt = stored.size() == textLf.size() + marked && page.unfitAt != std::string_view::npos
                    ? page.unfitAt - marked
                    : text::encodePage(textLf, out.charset).unfitAt;
  return out;
}

std::string originalFileOf(const std::string& duplicateFile, const std::string& duplicateTop,
                           const std::string& webFolderPath) {
  // Both paths are brought to canonical form before one is taken relative to the other.
  // "/o/Dup/css/a.css" below "/o/Dup/" then maps to "css/a.css" in the web folder.
  const std::string item = RunPaths::canonicalItem(duplicateFile);
  const std::string top = RunPaths::canonicalFolder(duplicateTop);
  if (item.empty() || top.empty() || webFolderPath.empty()) return {};
  const std::string rel = RunPaths::relativeTo(item, top);
  if (rel.empty()) return {};
  const std::string target = RunPaths::asFolder(webFolderPath) + rel;
  // The target must lie strictly inside the web folder; the folder itself is refused too. The
  // empty result makes SaveChanges report that there is no counterpart.
  if (!platform::isSameOrInside(target, webFolderPath) ||
      platform::isSamePath(target, webFolderPath))
    return {};
  return target;
}

SaveResult SaveChanges(const SaveRequest& request, Dialogs& dialogs, bool& extraCancelButton) {
  SaveResult result;
  // An untouched text goes nowhere but, for a duplicate, to the web folder's
  // file: its bytes and its date stay as they are.
  if (!request.changed && request.kind != EditedFileKind::Duplicate) {
    result.outcome = SaveOutcome::Unchanged;
    return result;
  }
  // Encoding comes before the questions, so a text that does not fit the character set is refused
  // before the user has to choose anything and before a file is touched.
  const EncodedText encoded = encodeForSaving(request.textLf, request.form);
  if (!encoded.bytes) {
    result.unfitAt = encoded.unfitAt;
    std::string message = "The text cannot be written in the page's character set " +
                          encoded.charset + ". Changes have not been saved.";
    std::string why;
    // Without a known place the general message stands, with no character or line.
    if (encoded.unfitAt != std::string_view::npos) {
      const auto [character, line] = characterAt(request.textLf, encoded.unfitAt);
      message = "The character \"" + character + "\" in line " + std::to_string(line) +
                " cannot be written in the page's character set " + encoded.charset +
                ". Changes have not been saved.";
      why = "Replace the character, or declare another character set in the page.";
    }
    MessageModule::Message(dialogs, message, why, "OK", static_cast<int>(DialogIcon::Caution));
    return result;
  }

  std::string target = request.f2;
  // These rules hold for the duplicate and for an optimized file: the write is confined to the
  // output folder, and a file that has vanished may be made again.
  platform::OverwriteRules rules{.missingOk = true, .within = request.outputPath};
  switch (request.kind) {
    case EditedFileKind::Duplicate: {
      // The flag works both ways: true asks for a third button, and true afterwards, together with
      // a false answer, means that button was chosen. It is set back to false before the caller
      // sees it.
      extraCancelButton = true;
      const bool original = ConfirmModule::Confirm(
          dialogs, extraCancelButton,
          "Do you want to save the changes to the original or the duplicate file?",
          "If you save the changes to the duplicate file, the changes will be lost when you "
          "optimize or check the file again.",
          "Original File", "Duplicate File", static_cast<int>(DialogIcon::Note), SafeChoice::Cancel,
          ReturnGives::Third);  // a hurried Return writes the duplicate, never the web folder
      const bool cancelled = !original && extraCancelButton;
      extraCancelButton = false;
      if (cancelled) {
        result.outcome = SaveOutcome::Cancelled;
        return result;
      }
      // An untouched text gets as far as the question because it may still go to the original; for
      // the duplicate there is nothing to write.
      if (!original && !request.changed) {
        result.outcome = SaveOutcome::Unchanged;
        return result;
      }
      if (original) {
        target = originalFileOf(request.f2, request.duplicateTop, request.webFolderPath);
        // Unlike the duplicate, the original must already exist: a save from the duplicate does
        // not add a file to the web folder.
        rules = {.missingOk = false, .within = request.webFolderPath};
        if (target.empty()) {
          notSaved(dialogs, "The file " + request.f2 + " has no counterpart inside the web folder " +
                                request.webFolderPath + ".");
          return result;
        }
      }
      break;
    }
    case EditedFileKind::Original: {
      bool noThird = false;
      // The question itself advises cancelling: a hurried Return cancels.
      if (!ConfirmModule::Confirm(dialogs, noThird,
                                  "You are about to save the changes to the original file.\n"
                                  "If you don't have a backup copy, it is recommended to cancel "
                                  "and make a backup copy first.",
                                  "", "Continue", "Cancel", static_cast<int>(DialogIcon::Caution),
                                  SafeChoice::Cancel, ReturnGives::Cancel)) {
        result.outcome = SaveOutcome::Cancelled;
        return result;
      }
      // The user's own file, wherever its links lead.
      rules = {};
      break;
    }
    // No question is needed; the target and rules set before the switch stand.
    case EditedFileKind::Optimized:
      break;
  }

  // The recorded bytes are those of request.f2, so the comparison makes sense for that target
  // only. It follows the question above, so a change made while that was open is noticed too.
  const bool editedFile = target == request.f2;
  if (editedFile && changedMeanwhile(target, request.form.read) &&
      !overwriteChangedFile(dialogs, target)) {
    result.outcome = SaveOutcome::Cancelled;
    return result;
  }
  if (platform::FileResult r = platform::overwriteFile(target, *encoded.bytes, rules); !r) {
    notSaved(dialogs, r.error);
    return result;
  }
  result.outcome = SaveOutcome::Saved;
  result.written = platform::canonicalPath(target);
  // The new state of the edited file, for the next save to compare with; the old record would make
  // this write look like a change by another program. When the text went to the original instead,
  // the edited file is as it was and no new state is given.
  if (editedFile) result.edited = onDiskOf(*encoded.bytes);
  return result;
}

}  // namespace trimora::editor
