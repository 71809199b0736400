#include "editor/EditorSave.h"

#include <sys/xattr.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/Paths.h"
#include "processing/RunPaths.h"
#include "text/Charset.h"
#include "text/Text.h"

namespace trimora::editor {

namespace {

constexpr const char* kNotSaved = "Could not overwrite existing file. Changes have not been saved.";

platform::FileResult failure(std::string why) { return {false, std::move(why)}; }

// The user attributes of a file (its label among them), to give them back
// to the file that replaces it.
using Attributes = std::vector<std::pair<std::string, std::string>>;

Attributes userAttributes(const std::string& path) {
  Attributes out;
  const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
  if (size <= 0) return out;
  std::string names(static_cast<std::size_t>(size), '\0');
  const ssize_t got = ::listxattr(path.c_str(), names.data(), names.size());
  if (got <= 0) return out;
  names.resize(static_cast<std::size_t>(got));
  for (std::size_t at = 0; at < names.size();) {
    const std::string name = names.c_str() + at;
    at += name.size() + 1;
    if (name.rfind("user.", 0) != 0) continue;
    const ssize_t len = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (len < 0) continue;
    std::string value(static_cast<std::size_t>(len), '\0');
    const ssize_t read = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (read < 0) continue;
    value.resize(static_cast<std::size_t>(read));
    out.emplace_back(name, std::move(value));
  }
  return out;
}

void restoreAttributes(const std::string& path, const Attributes& attributes) {
  for (const auto& [name, value] : attributes)
    ::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0);
}

void notSaved(Dialogs& dialogs, std::string_view why) {
  MessageModule::Message(dialogs, kNotSaved, why, "OK", static_cast<int>(DialogIcon::Caution));
}

// The character at offset of a UTF-8 text and the number of its line.
std::pair<std::string, std::size_t> characterAt(std::string_view text, std::size_t offset) {
  std::size_t end = offset + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  std::size_t line = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i)
    if (text[i] == '\n') ++line;
  return {std::string(text.substr(offset, end - offset)), line};
}

}  // namespace

std::string lineEndOf(std::string_view text) {
  std::size_t crlf = 0, cr = 0, lf = 0;
  std::string first;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      const bool pair = i + 1 < text.size() && text[i + 1] == '\n';
      ++(pair ? crlf : cr);
      if (first.empty()) first = pair ? "\r\n" : "\r";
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
  return crlf == most ? "\r\n" : lf == most ? "\n" : "\r";
}

platform::FileResult loadPage(const std::string& path, LoadedPage& out) {
  std::string bytes;
  if (platform::FileResult r = platform::readFile(path, bytes); !r) return r;
  text::DecodedPage page = text::decodePage(bytes);
  out.form.charset = std::move(page.charset);
  out.form.declared = std::move(page.declared);
  out.form.lineEnd = lineEndOf(page.text);
  out.text = text::normalizeLineEnds(page.text, "\n");
  return {true, {}};
}

EncodedText encodeForSaving(std::string_view textLf, const PageForm& form) {
  EncodedText out;
  out.charset = text::charsetForSaving(textLf, form.charset, form.declared);
  const std::string stored =
      form.lineEnd == "\n" ? std::string(textLf) : text::replaceAllBytes(textLf, "\n", form.lineEnd);
  text::EncodedPage page = text::encodePage(stored, out.charset);
  if (page.bytes) {
    out.bytes = std::move(page.bytes);
    return out;
  }
  // Where the editor's own text fails (its line ends are one byte).
  out.unfitAt = form.lineEnd == "\n" ? page.unfitAt : text::encodePage(textLf, out.charset).unfitAt;
  return out;
}

std::string originalFileOf(const std::string& duplicateFile, const std::string& duplicateTop,
                           const std::string& webFolderPath) {
  const std::string item = RunPaths::canonicalItem(duplicateFile);
  const std::string top = RunPaths::canonicalFolder(duplicateTop);
  if (item.empty() || top.empty() || webFolderPath.empty()) return {};
  const std::string rel = RunPaths::relativeTo(item, top);
  if (rel.empty()) return {};
  const std::string target = RunPaths::asFolder(webFolderPath) + rel;
  if (!platform::isSameOrInside(target, webFolderPath) ||
      platform::isSamePath(target, webFolderPath))
    return {};
  return target;
}

platform::FileResult SaveFile(const std::string& path, std::string_view bytes, bool missingOk) {
  if (path.empty()) return failure("No file is open.");
  const std::string target = platform::canonicalPath(path);
  if (platform::isDirectory(target)) return failure(target + " is a folder.");
  const bool existed = platform::isRegularFile(target);
  if (!existed && (!missingOk || platform::exists(target) ||
                   !platform::isDirectory(platform::parentPath(target))))
    return failure("The file " + path + " does not exist.");
  const Attributes attributes = existed ? userAttributes(target) : Attributes{};
  platform::FileResult r = platform::writeFileAtomic(target, bytes, platform::Durability::Synced);
  if (r) restoreAttributes(target, attributes);
  return r;
}

SaveResult SaveChanges(const SaveRequest& request, Dialogs& dialogs, bool& extraCancelButton) {
  SaveResult result;
  const EncodedText encoded = encodeForSaving(request.textLf, request.form);
  if (!encoded.bytes) {
    result.unfitAt = encoded.unfitAt;
    std::string message = "The text cannot be written in the page's character set " +
                          encoded.charset + ". Changes have not been saved.";
    std::string why;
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
  bool missingOk = true;
  switch (request.kind) {
    case EditedFileKind::Duplicate: {
      extraCancelButton = true;
      const bool original = ConfirmModule::Confirm(
          dialogs, extraCancelButton,
          "Do you want to save the changes to the original or the duplicate file?",
          "If you save the changes to the duplicate file, the changes will be lost when you "
          "optimize or check the file again.",
          "Original File", "Duplicate File", static_cast<int>(DialogIcon::Note));
      const bool cancelled = !original && extraCancelButton;
      extraCancelButton = false;
      if (cancelled) {
        result.outcome = SaveOutcome::Cancelled;
        return result;
      }
      if (original) {
        target = originalFileOf(request.f2, request.duplicateTop, request.webFolderPath);
        missingOk = false;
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
      if (!ConfirmModule::Confirm(dialogs, noThird,
                                  "You are about to save the changes to the orignal file.\n"
                                  "If you don't have a backup copy, it is recommended to cancel "
                                  "and make a backup copy first.",
                                  "", "Continue", "Cancel", static_cast<int>(DialogIcon::Caution))) {
        result.outcome = SaveOutcome::Cancelled;
        return result;
      }
      missingOk = false;
      break;
    }
    case EditedFileKind::Optimized:
      break;
  }

  if (platform::FileResult r = SaveFile(target, *encoded.bytes, missingOk); !r) {
    notSaved(dialogs, r.error);
    return result;
  }
  result.outcome = SaveOutcome::Saved;
  result.written = platform::canonicalPath(target);
  return result;
}

}  // namespace trimora::editor
