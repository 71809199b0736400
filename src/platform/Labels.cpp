/*
 * Stores a file's colour label as one tag in a comma-separated list held by an extended attribute.
 * Setting a label reads the whole list, drops the colour tags and writes the rest back with the
 * new colour, while looking one up only reads. Both directions share the same reading, splitting
 * and colour matching. The attribute calls act on a symbolic link itself, not on what it leads to.
 */
#include "platform/Labels.h"

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>

#include <array>
#include <vector>

namespace trimora::platform {

namespace {
// The position is the label index, so reordering would change what callers' numbers mean.
constexpr std::array<std::string_view, 8> kColours = {
    "", "orange", "red", "yellow", "blue", "purple", "green", "grey"};

int colourIndex(std::string_view tag) {
  for (std::size_t i = 1; i < kColours.size(); ++i)
    if (tag == kColours[i]) return static_cast<int>(i);
  return 0;
}

// The attribute's value; "" when it is not set.
bool readTags(const std::string& path, std::string& out, int& err) {
  out.clear();
  // The value can grow between asking its size and reading it; ERANGE then starts over, at most
  // three times.
  for (int attempt = 0; attempt < 3; ++attempt) {
    ssize_t n = ::lgetxattr(path.c_str(), kTagsAttribute, nullptr, 0);
    if (n < 0) {
      err = errno;
      // A file without the attribute is a success with an empty list.
      return err == ENODATA;
    }
    out.resize(static_cast<std::size_t>(n));
    ssize_t got = ::lgetxattr(path.c_str(), kTagsAttribute, out.data(), out.size());
    if (got >= 0) {
      out.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) {
      err = errno;
      return false;
    }
  }
  err = ERANGE;
  return false;
}

std::vector<std::string_view> splitTags(std::string_view tags) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  // Empty pieces are skipped, so "a,,b" gives "a" and "b". The views point into tags, which must
  // outlive them.
  while (start <= tags.size()) {
    std::size_t comma = tags.find(',', start);
    if (comma == std::string_view::npos) comma = tags.size();
    if (comma > start) out.push_back(tags.substr(start, comma - start));
    start = comma + 1;
  }
  return out;
}
}  // namespace

std::string_view labelColourName(int index) {
  if (index < 1 || index >= static_cast<int>(kColours.size())) return {};
  return kColours[static_cast<std::size_t>(index)];
}

bool labelSupported(const std::string& folder) {
  char dummy;
  if (::lgetxattr(folder.c_str(), kTagsAttribute, &dummy, 0) >= 0) return true;
  return errno != ENOTSUP && errno != ENOENT;
}

FileResult setFileLabel(const std::string& path, int index) {
  std::string tags;
  int err = 0;
  if (!readTags(path, tags, err)) return FileResult{false, std::strerror(err)};
  std::string next;
  for (std::string_view tag : splitTags(tags)) {
    // With index 4, "work,red,home" becomes "work,home,blue".
    if (colourIndex(tag) != 0) continue;
    if (!next.empty()) next.push_back(',');
    next.append(tag);
  }
  if (std::string_view colour = labelColourName(index); !colour.empty()) {
    if (!next.empty()) next.push_back(',');
    next.append(colour);
  }
  int rc = next.empty() ? ::lremovexattr(path.c_str(), kTagsAttribute)
                        : ::lsetxattr(path.c_str(), kTagsAttribute, next.data(), next.size(), 0);
  // Removing an attribute that was not there is no failure.
  if (rc != 0 && !(next.empty() && errno == ENODATA))
    return FileResult{false, std::strerror(errno)};
  return FileResult{true, {}};
}

int fileLabel(const std::string& path) {
  std::string tags;
  int err = 0;
  if (!readTags(path, tags, err)) return 0;
  int found = 0;
  // With several colours the last one wins: "red,blue" gives 4.
  for (std::string_view tag : splitTags(tags))
    if (int i = colourIndex(tag)) found = i;
  return found;
}

}  // namespace trimora::platform
