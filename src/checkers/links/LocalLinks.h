#pragma once
// Which links are local, and where a local link points in the web folder.

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/CaseFreeLookup.h"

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

// A folder of parts that pages include: one named "inc", "incl", "include"
// or "includes", also after a "_" or ".", in any letter case.
bool isIncludeFolderName(std::string_view name);

// A relative link of a page inside an include folder (a folder of its path,
// "a/includes/menus/", is one): such a page is included into others, whose
// folder its relative links may lead from. It is looked up where it points
// from the page's own folder and, when nothing is there, by its file name
// alone. A link from the web folder ("/blog") is no such link, and a folder
// whose name merely holds "inc" ("Princeton", "incoming") no such folder.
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
// ("a/b/", "" for the web folder); "." steps vanish, ".." climbs. A ".." of
// a path from the web folder stays there ("/../x.html" is "x.html", as at a
// server's root); nothing when a relative path climbs above the web folder
// (which may lie below the server's root). An empty link path names the
// page.
std::optional<std::string> resolveLinkPath(std::string_view path, std::string_view pageFolder,
                                           std::string_view pageRelativePath);

// The pages a web server shows for a folder, in the order it looks for
// them: a link to the folder leads to the first of them it holds.
inline constexpr std::string_view kIndexPageNames[] = {
    "index.html", "index.htm", "index.xhtml", "index.shtml", "index.php",   "index.asp",
    "index.aspx", "index.jsp", "index.cfm",   "default.htm", "default.html", "default.asp",
    "default.aspx"};

// Where the base element of a page (its href as a browser takes it from the
// attribute) makes the page's relative links lead, the page being at
// pageRelativePath in pageFolder: to another site, or from another folder
// of the web folder. Nothing when it changes nothing that can be looked up
// (an empty href, a scheme other than http and https, a place above the
// web folder, one that server or template code writes).
struct LinkBase {
  std::optional<std::string> url;  // an http(s) base ("//host/" taken as http): links lead there
  std::string folder;              // else the folder links lead from ("a/b/"; "" the web folder)
  std::string document;            // and what "", "?q" and "#x" lead to: the base itself
};
std::optional<LinkBase> linkBase(std::string_view href, std::string_view pageFolder,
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

// The names of folders, each folder read once for the run and then looked
// up in any letter case by any number of threads side by side.
class FolderNames {
 public:
  // The names in folder (an absolute path); none when it cannot be read.
  std::shared_ptr<const platform::CaseFreeIndex> of(const std::string& folder) const;

 private:
  struct Folder {
    std::once_flag read;
    std::shared_ptr<const platform::CaseFreeIndex> names;
  };
  struct Shard {
    std::shared_mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<Folder>> folders;
  };
  mutable std::array<Shard, 16> shards_;
};

// File-system lookups below one folder, exact or ignoring ASCII letter
// case. Answers and folder names are kept for the run: the site does not
// change while it is checked, and most links repeat on every page.
class DiskLookup {
 public:
  enum class Kind { Missing, File, Folder, Other };
  struct Found {
    Kind kind = Kind::Missing;
    std::string path;   // absolute path of what was found
    long long size = 0;
  };
  // folders: the folder names to look up in, shared with other lookups of
  // the same root; by default its own.
  explicit DiskLookup(std::string root = {}, std::shared_ptr<const FolderNames> folders = {});
  void setRoot(std::string root);
  Found find(std::string_view relativePath, bool ignoreCase);
  // The answer find() gave before for the same question; none yet: null.
  const Found* answered(std::string_view relativePath, bool ignoreCase) const;
  // What stands at the path itself, letter case as written, and what stands
  // at it when any folder or file of it may differ in ASCII letter case
  // (an exact name first). They change nothing of the lookup, so threads
  // may ask them side by side.
  Found exactly(std::string_view relativePath) const;
  Found inAnyCase(std::string_view relativePath) const;
  // Keeps found as the answer to the question (unless one is kept already)
  // and returns the answer kept, which stays where it is for the run.
  const Found& remember(std::string_view relativePath, bool ignoreCase, Found found);

 private:
  std::string root_;
  std::shared_ptr<const FolderNames> folders_;
  Found lookup(std::string_view relativePath, bool ignoreCase);
  // Looked up by the path as the link gives it, without a copy.
  struct PathHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
  };
  std::unordered_map<std::string, Found, PathHash, std::equal_to<>> answers_[2];  // [ignoreCase]
};

}  // namespace trimora::links
