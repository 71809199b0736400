/*
 * Holds the preferences as one text, PrefText, made of "[section]" headers and "key=value" lines,
 * and searches it afresh for each read or write. load fills the text, the write methods replace it
 * in memory, and putText alone carries later changes to the disk. Since "[" marks where a section
 * ends, values are escaped on the way in and unescaped on the way out.
 */
#include "app/PrefFileItem.h"

#include "platform/Files.h"
#include "text/Text.h"

#include <exception>

namespace trimora {

namespace {
constexpr char kEol = '\n';
}

// A value must fit on one line, so a line end becomes a TAB and reading does not turn it back:
// "a", CR, LF, "b[1]" is stored as "a", TAB, "b!@{1!@}".
std::string PrefFileItem::escapeValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '\r') {
      out.push_back('\t');
      // CR LF is one line end and gives one TAB, not two.
      if (i + 1 < value.size() && value[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out.push_back('\t');
    } else if (c == '[') {
      out.append("!@{");
    } else if (c == ']') {
      out.append("!@}");
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string PrefFileItem::unescapeValue(std::string_view value) {
  if (value.find("!@") == std::string_view::npos) return std::string(value);
  return text::replaceAllBytes(text::replaceAllBytes(value, "!@{", "["), "!@}", "]");
}

PrefFileItem::Load PrefFileItem::load(const std::string& folder, const std::string& name) {
  path_ = platform::joinPath(folder, name);
  lastError_.clear();
  unreadable_ = false;
  if (platform::exists(path_)) {
    std::string raw;
    if (auto r = platform::readFile(path_, raw); !r) {
      // With the text empty, reads give "" and callers fall back on their defaults; unreadable_
      // then keeps putText from replacing the file with that near-empty text.
      PrefText.clear();
      unreadable_ = true;
      lastError_ = "The preferences file \"" + path_ + "\" could not be read: " + r.error;
      return Load::Unreadable;
    }
    // The searches below look for "\n" alone, so other line ends must be gone before the text is
    // kept.
    std::string textRead = text::normalizeLineEnds(raw, "\n");
    // putText's extra line end; a hand-edited file may lack it, and then
    // its last character is part of a value.
    if (!textRead.empty() && textRead.back() == kEol) textRead.pop_back();
    PrefText = std::move(textRead);
    return Load::Existed;
  }
  PrefText = std::string(kHeader) + kEol;
  // If the file cannot be created, the header stays in memory and items can still be read and
  // written there.
  if (!putText()) return Load::NotCreated;
  return Load::Created;
}

bool PrefFileItem::putText() {
  if (unreadable_) {
    lastError_ = "The preferences file \"" + path_ +
                 "\" was not replaced because it could not be read at start-up.";
    return false;
  }
  if (path_.empty()) {
    lastError_ = "No preferences file has been loaded.";
    return false;
  }
  std::string data = PrefText;
  // This extra line end goes into the copy only; load takes it off again, so repeated saving and
  // loading does not lengthen the text.
  data.push_back(kEol);
  // The file a link leads to is the one replaced: the link stays a link.
  if (auto r = platform::overwriteFile(path_, data, {.missingOk = true}); !r) {
    lastError_ = "The preferences file \"" + path_ + "\" could not be written: " + r.error;
    return false;
  }
  lastError_.clear();
  return true;
}

// The body runs from the line after the header to the next "[" or the end of the text. Callers
// recognise an absent section by begin being npos.
PrefFileItem::Body PrefFileItem::findSection(std::string_view section) const {
  const std::string header = "[" + std::string(text::trim(section)) + "]";
  std::string_view all = PrefText;
  // A header counts only at the start of a line.
  for (std::size_t p = text::find(all, header); p != text::npos; p = text::find(all, header, p + 1)) {
    if (p != 0 && all[p - 1] != kEol) continue;
    Body body;
    body.begin = p + header.size();
    if (body.begin < all.size() && all[body.begin] == kEol) ++body.begin;
    // A "[" ends the body even in the middle of a line, which is why a value may not hold a raw
    // one.
    std::size_t next = all.find('[', body.begin);
    body.end = next == std::string_view::npos ? all.size() : next;
    return body;
  }
  return {};
}

std::size_t PrefFileItem::findKey(const Body& body, std::string_view key) const {
  std::string_view all = PrefText;
  std::size_t line = body.begin;
  while (line < body.end) {
    std::size_t eol = all.find(kEol, line);
    if (eol == std::string_view::npos || eol > body.end) eol = body.end;
    std::string_view text = all.substr(line, eol - line);
    // The "=" must follow the key directly, so "Window" does not match "WindowWidth=670". Letter
    // case is ignored and the first matching line wins.
    if (text.size() > key.size() && text[key.size()] == '=' &&
        text::startsWithCI(text, key))
      return line;
    line = eol + 1;
  }
  return text::npos;
}

std::string PrefFileItem::readItem(std::string_view section, std::string_view key) const {
  try {
    return readItemUnchecked(section, key);
  } catch (const std::exception&) {
    // The caller gets the same "" as for a missing key; only the report tells the two apart.
    report(kReadError);
    return {};
  }
}

std::string PrefFileItem::readItemUnchecked(std::string_view section, std::string_view key) const {
  Body body = findSection(section);
  if (body.begin == text::npos) return {};
  std::size_t line = findKey(body, key);
  if (line == text::npos) return {};
  std::size_t value = line + key.size() + 1;
  std::size_t eol = PrefText.find(kEol, value);
  // The last line may have no line end, since load removes one; the value then runs to the end of
  // the body.
  if (eol == std::string::npos || eol > body.end) eol = body.end;
  return unescapeValue(std::string_view(PrefText).substr(value, eol - value));
}

void PrefFileItem::writeItemString(std::string_view section, std::string_view key,
                                   std::string_view value) {
  try {
    writeItemUnchecked(section, key, value);
  } catch (const std::exception&) {
    report(kWriteStringError);
  }
}

// The new text is built in out and moved into PrefText at the end, so an exception on the way
// leaves the old text whole.
void PrefFileItem::writeItemUnchecked(std::string_view section, std::string_view key,
                                      std::string_view value) {
  const std::string v = escapeValue(value);
  Body body = findSection(section);
  std::string out;
  if (body.begin == text::npos) {
    out = PrefText;
    if (!out.empty() && out.back() != kEol) out.push_back(kEol);
    // A line holding one blank sets the new section apart from the one before.
    out.append(" \n[").append(text::trim(section)).append("]\n");
    out.append(key).append("=").append(v).push_back(kEol);
  } else if (std::size_t line = findKey(body, key); line != text::npos) {
    std::size_t value0 = line + key.size() + 1;
    std::size_t eol = PrefText.find(kEol, value0);
    if (eol == std::string::npos || eol > body.end) eol = body.end;
    out.reserve(PrefText.size() + v.size());
    // Only the characters between "=" and the line end are exchanged; the key keeps the letter
    // case it has in the file.
    out.append(PrefText, 0, value0).append(v).append(PrefText, eol, std::string::npos);
  } else {
    out.reserve(PrefText.size() + key.size() + v.size() + 2);
    // A new key goes right before the next header, so after the separating blank line: "[A]",
    // "k=1", " ", "[B]" becomes "[A]", "k=1", " ", "j=2", "[B]".
    out.append(PrefText, 0, body.end);
    if (body.end > 0 && out.back() != kEol) out.push_back(kEol);
    out.append(key).append("=").append(v).push_back(kEol);
    out.append(PrefText, body.end, std::string::npos);
  }
  PrefText = std::move(out);
}

void PrefFileItem::writeItemBoolean(std::string_view section, std::string_view key, bool value) {
  try {
    // Calls the unchecked writer directly, so that a failure is reported as a boolean's and not as
    // a string's.
    writeItemUnchecked(section, key, value ? "true" : "false");
  } catch (const std::exception&) {
    report(kWriteBooleanError);
  }
}

}  // namespace trimora
