#pragma once
// Which links are local, and where a local link points in the web folder.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace trimora::links {

// A link is local when its first segment holds no ":", it holds none of
// "<?", "+", "$", "\", "%", " .", "';" or "cgi" (any case), nor the code of
// a server-side template ("{{", "{%", "{#": the server writes the real
// link in its place), is not empty, does not begin with "'", and the page
// is no script page (name holding ".js" or ".vbs").
bool isLocalLink(std::string_view link, std::string_view pageName);

// Links to names beyond ASCII. Such a link holds a byte above 127 (a
// character of the name, in UTF-8) or a %XX escape of one, and a browser
// asks the server for it percent-encoded: the link is local when it passes
// the test above but for its rule on "%".
bool namesBeyondAscii(std::string_view link);
bool isLocalRequest(std::string_view link, std::string_view pageName);

// Every "%" and two hexadecimal digits (either case) turned into that
// byte, as a web server decodes a request; nothing when a "%" is not
// followed by two digits (the server refuses such a request).
std::optional<std::string> percentDecoded(std::string_view text);

// Local links that are only looked for by file name in the site file list,
// not on disk: template and editor syntax in the path ("[", "{", "</", a
// leading "..<" or "_"). What follows a "?" or "#" names no file: the link
// "../sax/ContentHandler.html#ignorableWhitespace(char[],int,int)" is
// looked up where it points.
bool isNameOnlyLink(std::string_view link);

// A relative link of a page inside an include folder (its folder path holds
// "inc"): such a page is included into others, whose folder its relative
// links may lead from. It is looked up where it points from the page's own
// folder and, when nothing is there, by its file name alone. A link from
// the web folder ("/blog") is no such link.
bool isIncludedPageLink(std::string_view link, std::string_view pageFolder);

// An anchor written as template code or markup ("{id}", "</a>"), no place
// a page can name: it is not looked for in the target.
bool isTemplateAnchor(std::string_view anchor);

// The parts of a local link: the path before any "?" or "#", and the
// anchor after the first "#".
struct LinkParts {
  std::string path;
  bool hasAnchor = false;
  std::string anchor;
};
LinkParts splitLink(std::string_view link);

// The path relative to the web folder that a link path names, resolved like
// a browser does: "/x" from the web folder, anything else from pageFolder
// ("a/b/", "" for the web folder); "." steps vanish, ".." climbs. Nothing
// when it climbs above the web folder. An empty link path names the page.
std::optional<std::string> resolveLinkPath(std::string_view path, std::string_view pageFolder,
                                           std::string_view pageRelativePath);

// The file that a request for a percent-encoded link path reaches on a
// Linux server, relative to the web folder: resolved as above (a step of
// "%2e" escapes counts as "." or "..", as browsers take it), then each
// step decoded on its own, so that "%2F" never becomes a folder
// separator. Nothing when the path climbs above the web folder or names
// what no file can be named: an escape of "/" or of the byte 0, or a "%"
// without its two digits.
std::optional<std::string> requestedFile(std::string_view path, std::string_view pageFolder,
                                         std::string_view pageRelativePath);

// File-system lookups below one folder, exact or ignoring ASCII letter
// case. Answers and folder listings are kept for the run: the site does
// not change while it is checked, and most links repeat on every page.
class DiskLookup {
 public:
  enum class Kind { Missing, File, Folder, Other };
  struct Found {
    Kind kind = Kind::Missing;
    std::string path;   // absolute path of what was found
    long long size = 0;
  };
  explicit DiskLookup(std::string root = {}) : root_(std::move(root)) {}
  void setRoot(std::string root);
  Found find(std::string_view relativePath, bool ignoreCase);
  // The answer find() gave before for the same question; none yet: null.
  const Found* answered(std::string_view relativePath, bool ignoreCase) const;
  // What stands at the path itself, letter case as written; it changes
  // nothing of the lookup, so threads may ask it side by side.
  Found exactly(std::string_view relativePath) const;
  // Keeps found as the answer to the question (unless one is kept already)
  // and returns the answer kept, which stays where it is for the run.
  const Found& remember(std::string_view relativePath, bool ignoreCase, Found found);

 private:
  const std::vector<std::string>& listing(const std::string& folder);
  std::string root_;
  Found lookup(std::string_view relativePath, bool ignoreCase);
  std::unordered_map<std::string, std::vector<std::string>> listings_;
  // Looked up by the path as the link gives it, without a copy.
  struct PathHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
  };
  std::unordered_map<std::string, Found, PathHash, std::equal_to<>> answers_[2];  // [ignoreCase]
};

}  // namespace trimora::links
