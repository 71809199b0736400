// The link checker on one page of a small web folder: its links taken out
// of every attribute, decoded, resolved in the folder tree and against the
// anchors of the pages they name. The first bytes choose where the page
// lies and how letter case and hex pairs count.

#include "FuzzSupport.h"
#include "app/RunObserver.h"
#include "checkers/links/CheckLinksModule.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "settings/Settings.h"

namespace {

using namespace trimora;

struct Site {
  platform::TempFolder tmp;
  std::string root;
  links::CheckLinksModule module;
  explicit Site(std::string r)
      : root(std::move(r)), module(links::LinkCheckRunContext{root, "site", links::Scope::WebFolder, false}) {
    for (const char* rel : {"index.html", "a/b/q.html", "a/Q.html", "includes/inc.html",
                            "img/logo.gif", "name with blanks.html", "caf\xc3\xa9.html"}) {
      platform::makeDirectories(platform::parentPath(root + rel));
      platform::writeFileAtomic(root + rel, "<a name=\"top\"></a><p id='x'>", platform::Durability::Unsynced);
    }
    module.collectAllFiles(root);
  }
};

Site& site() {
  static platform::TempFolder tmp;
  static Site s(tmp.path() + "site/");
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kPlaces[] = {"index.html", "a/b/p.html", "includes/p.html",
                                        "a/b/c/d/e/f/g/p.js", "img/p.css"};
  fuzz::Input in(data, size);
  const std::string rel = kPlaces[in.choose(std::size(kPlaces))];
  const std::size_t flags = in.choose(8);
  Settings s = Settings::defaults();
  s.set("ExternalLinkChecking", false);
  s.set("LinkCheckingCase", (flags & 1) != 0);
  s.set("DecodeHexPairs", (flags & 2) != 0);
  s.set("RemoveMacromediaComments", (flags & 4) != 0);
  Site& at = site();
  const links::PageResult result =
      at.module.CheckLinks(at.root + rel, in.rest(), rel, s, nullObserver());
  fuzz::require(!result.unexpectedError, "the page's check ended with an error");
  return 0;
}
