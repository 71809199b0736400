#include "rerozovar/attributes/AttributeCompletion.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "rerozovar/attributes/TagAttributes.h"
#include "text/Text.h"

namespace trimora::attributes {

namespace {

// One change inside a tag: remove bytes at `at` and put `insert` there.
struct TagEdit {
  std::size_t at = 0;
  std::size_t remove = 0;
  std::string insert;
};

// Appends the tag with its name in lower case and the edit applied.
void appendEditedTag(std::string& out, std::string_view page, const StartTag& tag,
                     std::string_view lowerName, const TagEdit& edit) {
  out += '<';
  out += lowerName;
  out.append(page.substr(tag.nameEnd, edit.at - tag.nameEnd));
  out += edit.insert;
  const std::size_t after = edit.at + edit.remove;
  out.append(page.substr(after, tag.close + 1 - after));
}

bool hasScheme(std::string_view tagText) { return text::containsBytes(tagText, "://"); }

// The walk of every completion: the start tags of the page's markup, in
// page order, never one that only looks like a tag in a comment, in
// server code or in the text of a textarea, title or other element whose
// content is text. visit(tag, name, inPicture) is told whether the tag
// stands in a <picture>, whose <source> may choose another image than
// the one an IMG tag names. Linear in the page's length.
template <typename Visit>
void forEachImageTag(std::string_view page, Visit&& visit) {
  std::size_t pictureEnd = 0;  // where the <picture> the walk is in ends
  bool inPicture = false;
  forEachMarkupTag(page, [&](const MarkupTag& m) {
    const StartTag& tag = m.tag;
    if (inPicture && tag.begin >= pictureEnd) inPicture = false;
    if (text::equalsCI(m.name, "picture")) {
      // One search serves every picture that opens before its end tag.
      if (!inPicture) {
        const std::size_t end = text::find(page, "</picture", tag.close);
        pictureEnd = end == text::npos ? page.size() : end;
      }
      inPicture = true;
      return;
    }
    visit(tag, m.name, inPicture);
  });
}

bool isAltTag(const StartTag& tag, std::string_view name, std::string_view page, bool& isImg) {
  if (text::equalsCI(name, "img")) {
    // Only "<img" followed by white space, as the tag check has always taken it.
    isImg = true;
    return tag.nameEnd < page.size() && isTagSpace(page[tag.nameEnd]);
  }
  isImg = false;
  return text::equalsCI(name, "area");
}

// The folder that holds the page and the five above it, relative to the
// web folder, each ending "/"; "" for the root and above it.
std::array<std::string, 6> folderChain(std::string_view path) {
  std::array<std::string, 6> chain;
  std::string_view folder = path;
  const std::size_t last = folder.rfind('/');
  folder = last == std::string_view::npos ? std::string_view{} : folder.substr(0, last + 1);
  for (auto& level : chain) {
    level = std::string(folder);
    if (folder.empty()) continue;
    const std::size_t cut = folder.substr(0, folder.size() - 1).rfind('/');
    folder = cut == std::string_view::npos ? std::string_view{} : folder.substr(0, cut + 1);
  }
  return chain;
}


// The source with its leading ".." steps folded away the way the original
// lookup did: with k steps of "../" in a row (1 to 5), the source's own
// folder k levels up goes in front, then every "../" is dropped.
std::string dropLevels(const std::string& source) {
  const std::array<std::string, 6> dirs = [&] {
    std::array<std::string, 6> d;
    const std::size_t last = source.rfind('/');
    d[0] = last == std::string::npos ? std::string{} : source.substr(0, last + 1);
    for (std::size_t k = 1; k < 6; ++k) {
      const std::string& prev = d[k - 1];
      if (prev.empty()) continue;
      const std::size_t cut = prev.substr(0, prev.size() - 1).rfind('/');
      d[k] = cut == std::string::npos ? std::string{} : prev.substr(0, cut + 1);
    }
    return d;
  }();
  std::string steps;
  for (std::size_t level = 1; level <= 5; ++level) {
    steps += "../";
    if (text::containsBytes(source, steps) && !text::containsBytes(source, steps + "../"))
      return text::replaceAllBytes(dirs[level] + source, "../", "");
  }
  return source;
}

}  // namespace

std::optional<std::string> normalise(std::string_view rel) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= rel.size()) {
    std::size_t slash = rel.find('/', start);
    if (slash == std::string_view::npos) slash = rel.size();
    const std::string_view part = rel.substr(start, slash - start);
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '/';
    out += parts[i];
  }
  return out;
}

// ---------------------------------------------------------------- alt

AltCompletion addAltAttributes(std::string_view page) {
  AltCompletion result;
  std::string& out = result.text;
  out.reserve(page.size() + 64);
  std::size_t pos = 0;
  forEachImageTag(page, [&](const StartTag& tag, std::string_view name, bool) {
    bool isImg = false;
    if (!isAltTag(tag, name, page, isImg)) return;
    if (tag.find("alt")) return;
    if (hasScheme(page.substr(tag.begin, tag.close - tag.begin))) return;
    TagEdit edit;
    const TagAttribute* anchor = tag.find(isImg ? "src" : "href");
    if (anchor && anchor->hasValue) {
      // Behind the source; a blank that follows it stays between the two.
      if (anchor->end < tag.endOfAttributes && page[anchor->end] == ' ') {
        edit.at = anchor->end + 1;
        edit.insert = "alt=\"\" ";
      } else {
        edit.at = anchor->end;
        edit.insert = " alt=\"\" ";
      }
    } else {
      edit.at = tag.endOfAttributes;
      edit.insert = isTagSpace(page[edit.at - 1]) ? "alt=\"\" " : " alt=\"\" ";
    }
    out.append(page.substr(pos, tag.begin - pos));
    appendEditedTag(out, page, tag, isImg ? "img" : "area", edit);
    pos = tag.close + 1;
    ++result.added;
  });
  out.append(page.substr(pos));
  return result;
}

MissingAltCounts countMissingAlt(std::string_view page) {
  MissingAltCounts counts;
  forEachImageTag(page, [&](const StartTag& tag, std::string_view name, bool) {
    bool isImg = false;
    if (!isAltTag(tag, name, page, isImg) || tag.find("alt")) return;
    ++(isImg ? counts.img : counts.area);
  });
  return counts;
}

// ---------------------------------------------------------------- lookup

DiskImageLookup::DiskImageLookup(std::string webFolderPath) : root_(std::move(webFolderPath)) {
  if (root_.empty() || root_.back() != '/') root_ += '/';
  if (platform::isDirectory(root_)) {
    realRoot_ = platform::canonicalPath(root_);
    if (realRoot_.back() != '/') realRoot_ += '/';
  }
}

std::string DiskImageLookup::realInside(const std::string& relPath) {
  if (realRoot_.empty()) return {};
  if (relPath.empty()) return realRoot_;
  auto it = real_.find(relPath);
  if (it != real_.end()) return it->second;
  std::string inside;
  std::string full = root_ + relPath;
  if (::access(full.c_str(), F_OK) != 0) full = caseFreePath(relPath);
  struct stat st {};
  if (!full.empty() && ::stat(full.c_str(), &st) == 0) {
    std::string r = platform::canonicalPath(full);
    if (platform::isSameOrInsideAsWritten(r, realRoot_)) inside = std::move(r);
  }
  real_.emplace(relPath, inside);
  return inside;
}

// The path with each step that is missing as written taken in another
// letter case, as the Mac volumes the sites come from find it; "" when a
// step has no match at all.
std::string DiskImageLookup::caseFreePath(const std::string& relPath) {
  std::string path = root_;
  std::size_t start = 0;
  while (start <= relPath.size()) {
    std::size_t slash = relPath.find('/', start);
    if (slash == std::string::npos) slash = relPath.size();
    const std::string step = relPath.substr(start, slash - start);
    start = slash + 1;
    if (step.empty()) continue;
    std::string next = path + step;
    if (::access(next.c_str(), F_OK) != 0) {
      auto it = indexes_.find(path);
      if (it == indexes_.end()) {
        std::vector<std::string> names;
        platform::listDirectory(path, names);  // an unreadable folder matches nothing
        it = indexes_.emplace(path, platform::CaseFreeIndex(names)).first;
      }
      const std::string* found = it->second.find(step);
      if (!found) return {};
      next = path + *found;
    }
    path = next + (slash < relPath.size() ? "/" : "");
  }
  return path;
}

bool DiskImageLookup::resolves(const std::string& relPath) {
  std::lock_guard lock(mutex_);
  const std::size_t slash = relPath.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string{} : relPath.substr(0, slash);
  auto it = folders_.find(folder);
  if (it != folders_.end()) return it->second;
  const std::string real = realInside(folder);
  struct stat st {};
  const bool ok = !real.empty() && ::stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  folders_.emplace(folder, ok);
  return ok;
}

bool DiskImageLookup::exists(const std::string& relPath) {
  std::lock_guard lock(mutex_);
  return !realInside(relPath).empty();
}

std::optional<ImageSize> DiskImageLookup::measure(const std::string& relPath) {
  std::lock_guard lock(mutex_);
  auto it = sizes_.find(relPath);
  if (it != sizes_.end()) return it->second;
  const std::string real = realInside(relPath);
  std::optional<ImageSize> size;
  if (!real.empty()) size = measureImageFile(real);
  sizes_.emplace(relPath, size);
  return size;
}

// ---------------------------------------------------------------- width and height

bool isXhtmlForSizes(std::string_view page, bool allCodeXHTML) {
  if (allCodeXHTML) return true;
  const std::size_t doctype = text::find(page, "!DOCTYPE");
  const std::string_view window = page.substr(doctype == text::npos ? 0 : doctype, 150);
  return text::contains(window, "XHTML") || text::contains(page, "xmlns");
}

std::optional<std::string> resolveImage(std::string_view sourceView, std::string_view relPath,
                                        ImageLookup& images) {
  const std::string source(sourceView);
  if (source.empty()) return std::nullopt;
  if (source[0] == '/') {
    auto rel = normalise(source);
    if (rel && !rel->empty() && images.exists(*rel)) return rel;
    return std::nullopt;
  }
  const auto chain = folderChain(relPath);
  // Where the page's own link points.
  if (auto exact = normalise(chain[0] + source); exact && images.exists(*exact)) return exact;

  const std::string folded = dropLevels(source);
  std::array<std::optional<std::string>, 7> candidates;
  for (std::size_t i = 0; i < 6; ++i) candidates[i] = normalise(chain[i] + folded);
  candidates[6] = normalise(folded);
  auto gives = [&](std::size_t i) {
    return candidates[i] && images.resolves(*candidates[i]);
  };
  std::size_t taken = candidates.size();
  for (std::size_t i = 0; i < candidates.size(); ++i)
    if (gives(i)) {
      taken = i;
      break;
    }
  if (taken == candidates.size()) return std::nullopt;
  std::string ref = *candidates[taken];
  for (std::size_t i = 1; i < candidates.size() && !images.exists(ref); ++i) {
    if (!gives(i)) return std::nullopt;
    ref = *candidates[i];
  }
  if (!images.exists(ref)) return std::nullopt;
  return ref;
}

WidthHeightCompletion CompleteWidthHeight(std::string_view page, std::string_view relPath,
                                          bool allCodeXHTML, ImageLookup& images) {
  WidthHeightCompletion result;
  const std::string quo = isXhtmlForSizes(page, allCodeXHTML) ? "\"" : "";
  std::string& out = result.text;
  out.reserve(page.size() + 64);
  std::size_t pos = 0;
  forEachImageTag(page, [&](const StartTag& tag, std::string_view name, bool inPicture) {
    if (!text::equalsCI(name, "img")) return;
    if (tag.find("width") || tag.find("height")) return;
    // A responsive image is shown at the size of the picture the browser
    // chooses (srcset, or a <source> of its <picture>), not of its src.
    if (inPicture || tag.find("srcset")) return;
    const TagAttribute* style = tag.find("style");
    if (style && (text::contains(style->value, "width") || text::contains(style->value, "height")))
      return;
    if (hasScheme(page.substr(tag.begin, tag.close - tag.begin))) return;
    const TagAttribute* src = tag.find("src");
    if (!src || !src->hasValue) return;
    const std::string_view source = text::trim(src->value);
    // Nothing to measure: no source, another server, inline data.
    if (source.empty() || source.substr(0, 2) == "//" || text::startsWithCI(source, "data:"))
      return;
    const auto file = resolveImage(source, relPath, images);
    if (!file) return;
    ++result.found;
    if (result.unmeasurable) return;
    const auto size = images.measure(*file);
    if (!size) {
      result.unmeasurable = true;
      result.unmeasurableSource = std::string(source);
      return;
    }
    const std::string w = std::to_string(size->width), h = std::to_string(size->height);
    TagEdit edit;
    if (style) {
      const std::string decl = "width: " + w + "px; height: " + h + "px; ";
      if (!style->hasValue) {
        edit.at = style->end;
        edit.insert = "=\"" + decl + "\"";
      } else if (style->quote) {
        edit.at = style->valueBegin;
        edit.insert = decl;
      } else {
        // An unquoted style gets quotes, or the blanks of the declarations would end it.
        edit.at = style->valueBegin;
        edit.remove = style->valueEnd - style->valueBegin;
        edit.insert = "\"" + decl + std::string(style->value) + "\"";
      }
    } else {
      edit.at = src->end;
      edit.insert = " width=" + quo + w + quo + " height=" + quo + h + quo;
      // An unquoted value runs to the next blank or ">": keep what follows apart.
      if (edit.at < tag.close && !isTagSpace(page[edit.at]) &&
          (quo.empty() || page[edit.at] != '/'))
        edit.insert += ' ';
    }
    out.append(page.substr(pos, tag.begin - pos));
    appendEditedTag(out, page, tag, "img", edit);
    pos = tag.close + 1;
    ++result.completed;
  });
  out.append(page.substr(pos));
  return result;
}

PageImages::PageImages(const std::string& webFolderPath)
    : webFolder_(webFolderPath.empty() ? nullptr
                                       : std::make_shared<DiskImageLookup>(webFolderPath)) {}

PageImages::PageImages(std::shared_ptr<ImageLookup> webFolder) : webFolder_(std::move(webFolder)) {}

WidthHeightCompletion PageImages::complete(std::string_view page, const RunPlaces& places,
                                           const std::string& file, std::string_view relPath,
                                           bool allCodeXHTML) const {
  if (places.ofWebFolder(file, relPath)) {
    if (webFolder_) return CompleteWidthHeight(page, relPath, allCodeXHTML, *webFolder_);
  } else if (file.find('/') != std::string::npos) {
    DiskImageLookup beside(platform::parentPath(file) + "/");
    return CompleteWidthHeight(page, platform::baseName(file), allCodeXHTML, beside);
  }
  WidthHeightCompletion none;  // nowhere to measure
  none.text = std::string(page);
  return none;
}

Completers makeCompleters(const std::string& webFolderPath, bool allCodeXHTML) {
  auto images = std::make_shared<const PageImages>(webFolderPath);
  Completers c;
  c.addWidthHeightAttributes = [images, allCodeXHTML](const RunPlaces& places,
                                                      const std::string& file,
                                                      const std::string& relPath,
                                                      const std::string& text) {
    return images->complete(text, places, file, relPath, allCodeXHTML).text;
  };
  c.addAltAttributes = [](const std::string& text) { return addAltAttributes(text).text; };
  return c;
}

}  // namespace trimora::attributes
