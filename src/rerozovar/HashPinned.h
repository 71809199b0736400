#pragma once
// Code a browser runs only when its bytes are those a hash names. A
// <script> or <link> with an integrity attribute, or a module an import
// map's "integrity" names, loads only when the file hashes to the value
// given; a page whose own security policy
// (a <meta http-equiv="Content-Security-Policy">) lists hashes runs only
// the inline scripts and styles that hash to one of them. Any byte the
// optimizer changed in such code would stop it from loading, so it is
// written as it was read.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace trimora {

// Adds to `out` the file paths, below the web folder and "/"-separated,
// that the page at `pageRelPath` (below the web folder, "/"-separated)
// loads through a script or link tag with a non-empty integrity attribute,
// or whose address an import map gives a hash for.
// A path relative to the page is taken from the page's folder, one that
// begins with "/" from the web folder, and so is the path of a link to a
// host (http, https or "//"): a generator may write the site's own address.
// Links of other schemes and links that climb above the web folder name no
// file of it. Tags in comments do not count. Linear in the length of the
// page.
void addHashPinnedFiles(std::string_view page, std::string_view pageRelPath,
                        std::vector<std::string>& out);

// Whether the page's own security policy lists a hash ('sha256-...',
// 'sha384-...', 'sha512-...') that its inline code must match. Linear.
bool pinsInlineCodeByHash(std::string_view page);

// The files of one web folder that some page of it loads with an integrity
// hash, found once, when a run first asks, by reading the pages of the web
// folder. Pages of a run ask side by side.
class HashPinnedFiles {
 public:
  // Whether a page of the web folder at webFolder pins the file at relPath
  // (below it, "/"-separated). isPage tells, by its name, which file is a
  // page to read.
  bool pins(const std::string& webFolder, const std::string& relPath,
            const std::function<bool(std::string_view name)>& isPage);

 private:
  std::once_flag found_;
  std::unordered_set<std::string> paths_;
};

}  // namespace trimora
