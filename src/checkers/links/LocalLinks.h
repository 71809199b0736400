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
#include "text/LinkPaths.h"

namespace trimora::links {

// A link is local when its first segment holds no ":", it holds none of
// "<?", "$", "\", "%", " .", "';", nor the code of a server-side template
// ("{{", "{%", "{#": the server writes the real link in its place), no "+"
// that joins a script's pieces (beside a quote, a blank, "<", ">" or a
// bracket), names no server program (a name holding "cgi" without an
// extension or with ".cgi", or anything but a page of the HTML family, a
// script, a style sheet or an image below a folder holding "cgi", and such
// a file too where it stands deeper in a folder of programs such as
// "cgi-bin" or after a program's name such as "search.cgi/"), is not
// empty, does not begin with "'", and the page is no script page (name
// holding ".js" or ".vbs").
bool isLocalLink(std::string_view link, std::string_view pageName);

// A link to a name beyond ASCII (see namesBeyondAscii) is local when it
// passes the test above but for its rule on "%".
bool isLocalRequest(std::string_view link, std::string_view pageName);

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

// The pages a web server shows for a folder, in the order it looks for
// them: a link to the folder leads to the first of them it holds.
inline constexpr std::string_view kIndexPageNames[] = {
    "index.html", "index.htm", "index.xhtml", "index.shtml", "index.php",   "index.asp",
    "index.aspx", "index.jsp", "index.cfm",   "default.htm", "default.html", "default.asp",
    "default.aspx"};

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
  // What stands at the path, read from the disk now: letter case as
  // written, and with ignoreCase, where nothing does, at it when any folder
  // or file of it may differ in ASCII letter case. It changes nothing of
  // the lookup, so threads may ask it side by side.
  Found lookup(std::string_view relativePath, bool ignoreCase) const;
  // Keeps found as the answer to the question (unless one is kept already)
  // and returns the answer kept, which stays where it is for the run.
  const Found& remember(std::string_view relativePath, bool ignoreCase, Found found);

 private:
  std::string root_;
  std::shared_ptr<const FolderNames> folders_;
  // lookup's two questions: the path itself, and the path in any letter
  // case (an exact name first).
  Found exactly(std::string_view relativePath) const;
  Found inAnyCase(std::string_view relativePath) const;
  // Looked up by the path as the link gives it, without a copy.
  struct PathHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
  };
  std::unordered_map<std::string, Found, PathHash, std::equal_to<>> answers_[2];  // [ignoreCase]
};

}  // namespace trimora::links
