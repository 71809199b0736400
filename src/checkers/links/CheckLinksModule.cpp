#include "checkers/links/CheckLinksModule.h"

#include "app/GlobalThings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <utility>

#include "checkers/links/Anchors.h"
#include "checkers/links/BrokenLinkReport.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "rerozovar/steps/MarkupSteps.h"
#include "settings/ExclusionList.h"
#include "app/FileKinds.h"
#include "text/Charset.h"
#include "text/Text.h"

namespace trimora::links {

namespace {

// Anchor targets larger than this are not read (a link to a video or an
// archive with a "#" is not worth reading whole).
constexpr long long kMaxTargetBytes = 32LL * 1024 * 1024;
// The anchor targets kept, in bytes of their text. A manual's pages link
// across the whole of it, so the budget holds a large manual's pages
// together: with room for a third of one of 184 MB, each page was read from
// disk eight times over. When the budget is full, the targets go a shard
// at a time, so a site larger than the budget keeps most of what it read.
constexpr std::size_t kTargetCacheBytes = 256 * 1024 * 1024;

// What the workers share is kept in shards by path, each with a lock of its
// own: on a large site most questions are new ones, and with one lock for
// all the workers spent most of their time waiting for each other.
constexpr std::size_t kShards = 64;
std::size_t shardIndex(std::string_view path) { return std::hash<std::string_view>{}(path) % kShards; }

constexpr std::string_view kUnexpected = "An unexpected error occurred while checking links.";

bool readWholeFile(const std::string& path, std::string& out) {
  int fd = -1;
  struct stat st {};
  if (!platform::openForReading(path, fd, st)) return false;
  if (st.st_size > kMaxTargetBytes) {
    ::close(fd);
    return false;
  }
  out.clear();
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    if (static_cast<long long>(out.size()) > kMaxTargetBytes) {
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  return true;
}

// The page is taken as 8-bit Mac or Latin text when its charset names one
// of these; a page without a charset keeps the previous page's choice.
void decidePageEncoding(std::string_view working, bool& useMacCode) {
  const std::size_t p = text::find(working, "charset=");
  if (p == text::npos) {
    if (working.empty()) useMacCode = false;
    return;
  }
  const std::string_view head = working.substr(p, 30);
  useMacCode = false;
  for (const std::string_view cs : {"macintosh", "us-ascii", "iso-8859", "IBM-850", "windows-1252"})
    if (text::contains(head, cs)) useMacCode = true;
}

// A file without an extension is a page when its text begins with markup.
bool looksLikeMarkup(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '<';
}

std::string firstComponent(std::string_view absolutePath) {
  while (!absolutePath.empty() && absolutePath.front() == '/') absolutePath.remove_prefix(1);
  return std::string(absolutePath.substr(0, absolutePath.find('/')));
}

// A name beyond ASCII, given in UTF-8, as a page read in charset writes
// it; the name itself when that set has no form for it.
std::string spelt(const std::string& utf8, const std::string& charset) {
  if (text::isUtf8Name(charset) || !namesBeyondAscii(utf8)) return utf8;
  auto bytes = text::encodePage(utf8, charset).bytes;
  return bytes ? std::move(*bytes) : utf8;
}

}  // namespace

struct CheckLinksModule::TargetPage {
  // A page in UTF-16 or in a set that shifts by escapes is kept as the
  // UTF-8 text it stands for, as the page that links to it is.
  explicit TargetPage(std::string raw) : TargetPage(text::escapedOrWideAsUtf8(raw), raw) {}
  const std::string text;
  const AnchorIndex anchors;
  // The anchor name as this page writes it.
  std::string spelt(const std::string& utf8Name) const {
    if (!namesBeyondAscii(utf8Name)) return utf8Name;
    std::call_once(charsetFound_, [this] {
      charset_ = readAsUtf8_ ? std::string("UTF-8") : text::decodePage(text).charset;
    });
    return links::spelt(utf8Name, charset_);
  }

 private:
  TargetPage(std::optional<std::string> readable, const std::string& raw)
      : text(NormaliseEquals(readable ? *readable : raw)), anchors(text),
        readAsUtf8_(readable.has_value()) {}
  const bool readAsUtf8_;
  mutable std::once_flag charsetFound_;
  mutable std::string charset_;
};

// The pages of a site link to the same files again and again: the answers
// found before are read side by side, and a new question is asked of the
// disk without holding the others up; the lookups in another letter case
// read the names of each folder once for all.
struct CheckLinksModule::SharedDisk {
  explicit SharedDisk(const std::string& root) {
    auto folders = std::make_shared<const FolderNames>();
    for (Shard& shard : shards) shard.answers = DiskLookup(root, folders);
  }
  // The answer stays where it is for the run: the modules keep no copies.
  const DiskLookup::Found& find(std::string_view relativePath, bool ignoreCase) {
    Shard& shard = shards[shardIndex(relativePath)];
    {
      std::shared_lock lock(shard.mutex);
      if (const DiskLookup::Found* known = shard.answers.answered(relativePath, ignoreCase)) return *known;
    }
    DiskLookup::Found found = shard.answers.lookup(relativePath, ignoreCase);
    std::lock_guard lock(shard.mutex);
    return shard.answers.remember(relativePath, ignoreCase, std::move(found));
  }
  struct Shard {
    std::shared_mutex mutex;
    DiskLookup answers;
  };
  std::array<Shard, kShards> shards;
};

// Anchor targets read so far, kept within a byte budget; looked up side by
// side.
struct CheckLinksModule::SharedTargets {
  struct Shard {
    std::shared_mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const TargetPage>> pages;
    std::size_t bytes = 0;
  };
  std::array<Shard, kShards> shards;
  std::atomic<std::size_t> bytes{0};  // of all shards
  // Counts the times a shard let go of its pages for the budget: the
  // modules' own copies go with them.
  std::atomic<std::size_t> round{0};

  // Lets go of shards, one at a time from the given one on, until more
  // bytes fit the budget. The pages are freed after the shard's lock,
  // which others may wait for.
  void makeRoom(std::size_t from, std::size_t more) {
    for (std::size_t i = 0; i < kShards && bytes.load(std::memory_order_relaxed) + more > kTargetCacheBytes; ++i) {
      Shard& shard = shards[(from + i) % kShards];
      std::unordered_map<std::string, std::shared_ptr<const TargetPage>> gone;
      {
        std::lock_guard lock(shard.mutex);
        if (shard.pages.empty()) continue;
        gone.swap(shard.pages);
        bytes -= shard.bytes;
        shard.bytes = 0;
      }
      round.fetch_add(1, std::memory_order_release);
    }
  }
};

struct CheckLinksModule::PageWork {
  const Settings& settings;
  std::string_view page;          // the prepared text the passes walk
  std::string_view original;      // the page as read
  std::string_view relativePath;
  bool caseSensitive = true;
  std::array<std::vector<std::string>, 3> entries;
  std::string lastReported;
  std::vector<PendingExternal> external;
  std::unique_ptr<AnchorIndex> anchors;  // of the page itself, made on first use
  std::optional<std::string> pageCharset;  // found when first needed
  // A page of no web folder: its local links lead from its own folder.
  std::unique_ptr<DiskLookup> ownFolder;
  // Where the page's base element makes its links lead, and where the
  // href of that element stands (its own link leads from the page).
  std::optional<LinkBase> base;
  std::size_t basePosition = 0;
  bool baseApplies = true;  // for the link at hand
  // Links whose check failed, each as the text of its row, by pass.
  std::array<std::vector<std::string>, 3> notHandled;

  const LinkBase* activeBase() const { return base && baseApplies ? &*base : nullptr; }
  void findBase(const std::vector<LinkOccurrence>& hrefs, const std::string& pageFolder) {
    for (const LinkOccurrence& occ : hrefs) {
      if (!occ.base) continue;
      basePosition = occ.position;
      base = linkBase(occ.link, pageFolder, relativePath);
      return;
    }
  }

  const AnchorIndex& pageAnchors() {
    if (!anchors) anchors = std::make_unique<AnchorIndex>(page);
    return *anchors;
  }

  PageWork(const Settings& s, std::string_view p, std::string_view o, std::string_view rel)
      : settings(s), page(p), original(o), relativePath(rel) {}

  // The set the page is read in.
  const std::string& charset() {
    if (!pageCharset) pageCharset = text::decodePage(original).charset;
    return *pageCharset;
  }

  // A link of the page to a name beyond ASCII, as a browser reads it: in
  // UTF-8, the bytes of a page in another set converted, its escapes kept.
  // Nothing for every other link, and for one that is not local but for
  // its "%".
  std::optional<std::string> linkBeyondAscii(const LinkOccurrence& occ, LinkPass pass,
                                             std::string_view pageName) {
    std::string link = occ.link;
    const bool raw = std::any_of(link.begin(), link.end(),
                                 [](char c) { return static_cast<unsigned char>(c) > 127; });
    if (raw && !text::isUtf8Name(charset())) {
      const auto utf8 = text::decodeAsRead(occ.written.value_or(occ.link), charset());
      if (!utf8) return std::nullopt;
      link = occ.written && pass != LinkPass::DotSrc ? linkFromAttribute(*utf8) : *utf8;
    }
    if (!namesBeyondAscii(link) || !isLocalRequest(link, pageName)) return std::nullopt;
    return link;
  }

  void report(int pass, std::string_view link, bool remember) {
    entries[pass].push_back(brokenLinkEntry(kPassAttribute[pass], link));
    if (remember) lastReported = std::string(link);
  }
};

CheckLinksModule::CheckLinksModule(LinkCheckRunContext context)
    : context_(std::move(context)),
      allFiles_(std::make_shared<SiteFileList>()),
      disk_(std::make_shared<SharedDisk>(context_.webFolderPath)),
      targets_(std::make_shared<SharedTargets>()),
      verdicts_(std::make_shared<SharedVerdicts>()) {}

std::unique_ptr<CheckLinksModule> CheckLinksModule::sibling() {
  auto other = std::make_unique<CheckLinksModule>(context_);
  other->allFiles_ = allFiles_;
  other->disk_ = disk_;
  other->targets_ = targets_;
  other->verdicts_ = verdicts_;
  other->outsideGate_ = outsideGate_;
  other->timeout_ = timeout_;
  other->maxParallel_ = maxParallel_;
  return other;
}

CheckLinksModule::~CheckLinksModule() = default;

CheckLinksModule::Counters CheckLinksModule::takeCounters() {
  return std::exchange(counters_, Counters{});
}

SiteFileList::WalkResult CheckLinksModule::collectAllFiles(const std::string& folder,
                                                           std::stop_token stop) {
  return allFiles_->collectAllFiles(folder, stop);
}

const DiskLookup::Found& CheckLinksModule::onDisk(const std::string& relativePath, bool ignoreCase) {
  return disk_->find(relativePath, ignoreCase);
}

std::shared_ptr<const CheckLinksModule::TargetPage> CheckLinksModule::targetPage(
    const DiskLookup::Found& target) {
  SharedTargets& cache = *targets_;
  if (const std::size_t round = cache.round.load(std::memory_order_acquire); round != targetsRound_) {
    targetsSeen_.clear();
    targetsRound_ = round;
  }
  if (const auto it = targetsSeen_.find(target.path); it != targetsSeen_.end()) return it->second;
  std::shared_ptr<const TargetPage> page = sharedTargetPage(target);
  if (page) targetsSeen_.emplace(target.path, page);
  return page;
}

std::shared_ptr<const CheckLinksModule::TargetPage> CheckLinksModule::sharedTargetPage(
    const DiskLookup::Found& target) {
  SharedTargets& cache = *targets_;
  const std::size_t own = shardIndex(target.path);
  SharedTargets::Shard& shard = cache.shards[own];
  {
    std::shared_lock lock(shard.mutex);
    const auto it = shard.pages.find(target.path);
    if (it != shard.pages.end()) return it->second;
  }
  // Read without the lock; a page another sibling read meanwhile is kept once.
  std::string raw;
  if (!readWholeFile(target.path, raw)) return nullptr;
  auto page = std::make_shared<const TargetPage>(std::move(raw));
  cache.makeRoom(own, page->text.size());
  std::lock_guard lock(shard.mutex);
  if (const auto it = shard.pages.find(target.path); it != shard.pages.end()) return it->second;
  shard.bytes += page->text.size();
  cache.bytes += page->text.size();
  shard.pages.emplace(target.path, page);
  return page;
}

const DiskLookup::Found& CheckLinksModule::lookUp(PageWork& work, const std::string& relativePath,
                                                 DiskLookup::Found& own) {
  if (!work.ownFolder) return onDisk(relativePath, !work.caseSensitive);
  own = work.ownFolder->find(relativePath, !work.caseSensitive);
  return own;
}

void CheckLinksModule::checkTargetAnchor(PageWork& work, int pass, const std::string& link,
                                         const DiskLookup::Found& target,
                                         const std::string& targetPath, const std::string& name) {
  // A folder's places are those of the page a server shows for it.
  const DiskLookup::Found* shown = &target;
  std::string path = targetPath;
  DiskLookup::Found own;
  if (target.kind == DiskLookup::Kind::Folder) {
    shown = nullptr;
    for (const std::string_view index : kIndexPageNames) {
      const std::string at = (targetPath.empty() ? "" : targetPath + "/") + std::string(index);
      const DiskLookup::Found& found = lookUp(work, at, own);
      if (found.kind != DiskLookup::Kind::File) continue;
      shown = &found;
      path = at;
      break;
    }
    if (!shown) return;  // a listing, or whatever the server makes of it
  }
  // Only a regular file of reasonable size is read; a device or an
  // unreadable file gives no verdict on the anchor, and neither does a
  // file whose fragments name no element (a PDF's page, a video's time).
  if (shown->kind != DiskLookup::Kind::File || shown->size > kMaxTargetBytes) return;
  const std::string fileName = platform::baseName(shown->path);
  const bool noExtension = FileKinds::lastExtension(fileName).empty();
  if (!noExtension && !FileKinds::isMarkupDocumentName(fileName)) return;
  auto page = targetPage(*shown);
  if (!page) return;
  if (noExtension && !looksLikeMarkup(page->text)) return;
  if (targetAnchorFine(page->anchors, page->spelt(name))) return;
  // A page that sends the browser on at once to another page of the site
  // stands for that page, which the browser shows at the place (a
  // manual's pages left behind where a name moved). A few such steps are
  // followed, never round in a circle for long.
  constexpr int kForwards = 4;
  for (int step = 0; step < kForwards; ++step) {
    const auto to = forwardedTo(page->text);
    if (!to) break;
    const std::size_t slash = path.rfind('/');
    const auto next =
        resolveLinkPath(*to, slash == std::string::npos ? "" : path.substr(0, slash + 1), path);
    if (!next) break;
    const DiskLookup::Found& found = lookUp(work, *next, own);
    if (found.kind != DiskLookup::Kind::File || found.size > kMaxTargetBytes) break;
    page = targetPage(found);
    if (!page) break;
    if (targetAnchorFine(page->anchors, page->spelt(name))) return;
    path = *next;
  }
  work.report(pass, link, false);
}

bool CheckLinksModule::checkLocal(PageWork& work, int pass, const std::string& link, bool request,
                                  bool searchAnchor) {
  // A request's path and anchor are what the server and the browser make
  // of its escapes; an escape that cannot be read leaves an anchor as it
  // is written, as browsers do.
  auto anchorName = [&](const std::string& written) {
    if (!request) return written;
    const auto name = percentDecoded(written);
    return name ? *name : written;
  };
  // A base element elsewhere makes even "#x" a link to another page.
  const LinkBase* base = work.activeBase();
  if (link.front() == '#' && (!base || base->document == work.relativePath)) {
    if (!searchAnchor) return true;
    const bool fine =
        request ? inPageAnchorFine(work.pageAnchors(),
                                   "#" + spelt(anchorName(link.substr(1)), work.charset()),
                                   work.caseSensitive)
                : inPageAnchorFine(work.pageAnchors(), link, work.caseSensitive);
    if (!fine) work.report(pass, link, false);
    return true;
  }
  LinkParts parts = splitLink(link);
  if (parts.hasAnchor) parts.anchor = anchorName(parts.anchor);
  if (isNameOnlyLink(link)) return checkByName(work, pass, link, request, parts.path);
  const std::string& folder = base ? base->folder : levels_.dir[0];
  const std::string_view document = base ? std::string_view(base->document) : work.relativePath;
  // An included page's link may lead from the page that includes it; with
  // a base the page says where its links lead.
  const bool included = !base && isIncludedPageLink(link, levels_.dir[0]);
  // Climbing above the web folder, or a name no file can have.
  const auto resolved = request ? requestedFile(parts.path, folder, document)
                                : resolveLinkPath(parts.path, folder, document);
  DiskLookup::Found own;
  const DiskLookup::Found* found = resolved ? &lookUp(work, *resolved, own) : nullptr;
  if (!found || found->kind == DiskLookup::Kind::Missing) {
    if (included) return checkByName(work, pass, link, request, parts.path);
    work.report(pass, link, true);
    return false;
  }
  if (searchAnchor && parts.hasAnchor && !isTemplateAnchor(parts.anchor))
    checkTargetAnchor(work, pass, link, *found, *resolved, parts.anchor);
  return true;
}

bool CheckLinksModule::checkByName(PageWork& work, int pass, const std::string& link, bool request,
                                   const std::string& linkPath) {
  const std::string path = request ? percentDecoded(linkPath).value_or(linkPath) : linkPath;
  // A path into the local file system cannot work on the server.
  const std::string root = firstComponent(context_.webFolderPath);
  if (!root.empty() && text::startsWithCI(path, "/" + root + "/")) work.report(pass, link, true);
  // The file's name is the last step of the path: a "/" in the anchor
  // ("pattern.html#/[]") names no folder.
  std::string_view name = link;
  if (const std::size_t slash = name.rfind('/', name.find('#')); slash != std::string_view::npos) {
    name = name.substr(slash + 1);
    name = name.substr(0, name.find('\''));
  }
  name = name.substr(0, name.find('?'));
  name = name.substr(0, name.find('#'));
  const std::string fileName =
      request ? percentDecoded(name).value_or(std::string(name)) : std::string(name);
  if (allFiles_->containsFileName(fileName, work.caseSensitive)) return true;
  if (!text::equalsCI(link, work.lastReported)) work.report(pass, link, false);
  return false;
}

PageResult CheckLinksModule::CheckLinks(const std::string& pagePath, std::string_view pageText,
                                        std::string_view relativePath, const Settings& settings,
                                        RunObserver& observer, std::stop_token stop) {
  PageResult result;
  try {
    pageName_ = text::replaceAllBytes(platform::baseName(pagePath), "\\", "");
    // A page in UTF-16 or in a set that shifts by escapes is read as the
    // UTF-8 text it stands for: its bytes hold "<" and quotes inside its
    // characters, and its links are written in it.
    const std::optional<std::string> readable = text::escapedOrWideAsUtf8(pageText);
    if (readable) pageText = *readable;
    std::string working =
        RemoveComments(pageText, pageName_, settings.getBool("RemoveMacromediaComments"));
    if (!relativePath.empty()) {
      const std::size_t slash = relativePath.rfind('/');
      pageName_ = std::string(slash == std::string_view::npos ? relativePath
                                                              : relativePath.substr(slash + 1));
    }
    pageName_ = std::string(text::trim(pageName_));

    observer.fileLabel(settings.getBool("ShowFilePaths")
                           ? context_.webFolderName + "/" + std::string(relativePath)
                           : pageName_);
    noHandling_ = ExclusionList::excludes(
        settings, relativePath.empty() ? std::string_view(pageName_) : relativePath,
        ExclusionList::ExcludedFor::Checking);
    if (noHandling_ || text::containsBytes(working, "$__FILE__=__FILE__;")) return result;
    result.checked = true;
    ++counters_.pagesChecked;

    decidePageEncoding(working, useMacCode_);
    working = NormaliseEquals(working);
    levels_ = MakeLowerDirectories(relativePath);
    if (context_.singleChosenFile) observer.progress(0, 0);
    observer.progressWheel(true);  // until the run ends

    PageWork work{settings, working, pageText, relativePath};
    if (readable) work.pageCharset = "UTF-8";
    // A walk of the whole web folder meets its own pages only.
    const bool inside = (context_.scope == Scope::WebFolder && !relativePath.empty()) ||
                        platform::isSameOrInside(pagePath, context_.webFolderPath);
    if (!inside) work.ownFolder = std::make_unique<DiskLookup>(platform::parentPath(pagePath) + "/");
    work.caseSensitive = settings.getBool("LinkCheckingCase");
    const bool external = settings.getBool("ExternalLinkChecking");
    const bool codePage = FileKinds::isScriptOrStyleName(pageName_);
    const bool xhtml = markup::pageIsXHTML(working, pageName_, settings.getBool("AllCodeXHTML"));

    for (int pass = 0; pass < 3 && !stop.stop_requested(); ++pass) {
      observer.status(kPassStatus[pass]);
      const std::vector<LinkOccurrence> occurrences =
          ExtractLinks(working, static_cast<LinkPass>(pass), codePage, xhtml);
      if (pass == 0) work.findBase(occurrences, levels_.dir[0]);
      for (const LinkOccurrence& occ : occurrences) {
        // Stop ends a page of many links too, not only the run.
        if (stop.stop_requested()) break;
        ++counters_.linksChecked;
        // The base element's own link leads from the page.
        work.baseApplies = !(pass == 0 && work.base && occ.position == work.basePosition);
        // One link that cannot be checked never ends the page.
        try {
          std::string link = occ.link;
          const bool decoding = settings.getBool("DecodeHexPairs");
          if (decoding) link = DecodeHexPairs(link);
          link = URLencoding(link);
          const LinkBase* base = work.activeBase();
          if (base && base->url && isLocalRequest(link, pageName_)) {
            // The page's base is a place of another site: its links lead
            // there, and are checked as the external links they are.
            if (external) {
              const std::string url = resolveAgainst(*base->url, link);
              work.external.push_back({pass, text::replaceAllBytes(url, " ", "%20"), url});
            }
          } else if (isLocalLink(link, pageName_)) {
            checkLocal(work, pass, link, false);
          } else if (const auto request =
                         text::containsBytes(link, "%")
                             ? work.linkBeyondAscii(occ, static_cast<LinkPass>(pass), pageName_)
                             : std::nullopt) {
            // A name beyond ASCII, ordinary on Linux: looked up as the
            // server would find it, its "%" escapes no reason to pass it by.
            checkLocal(work, pass, *request, true);
          } else if (external && (isHttpLink(link) || isHostRelativeLink(link))) {
            const std::string url = isHostRelativeLink(link) ? "http:" + link : link;
            work.external.push_back({pass, text::replaceAllBytes(url, " ", "%20"), link});
          } else if (text::containsBytes(link, "%") && isLocalRequest(link, pageName_)) {
            // A local link with an escape that is not read: a path that
            // holds none is still looked up, and only what holds one (the
            // anchor) is passed by. The end of the run says how many were,
            // and whether decoding would look them up.
            const std::size_t hash = link.find('#');
            const bool pathEscaped =
                link.substr(0, std::min(link.find_first_of("?#"), link.size())).find('%') !=
                std::string::npos;
            const bool anchorEscaped = hash != std::string::npos && link.find('%', hash) != std::string::npos;
            if (pathEscaped || (checkLocal(work, pass, link, false, false) && anchorEscaped)) {
              if (!decoding && isLocalLink(URLencoding(DecodeHexPairs(occ.link)), pageName_))
                ++counters_.escapedLinks;
              else
                ++counters_.undecodedLinks;
            }
          }
        } catch (const std::exception& e) {
          work.notHandled[pass].push_back("Not handled: " + std::string(text::trim(kPassAttribute[pass])) +
                                          "\"" + occ.link + "\" could not be checked (" + e.what() + ")");
        }
      }
    }

    // External links of the page: each distinct URL is asked once per run,
    // several at a time; each occurrence still gets its own entry.
    if (!work.external.empty()) {
      counters_.externalLinks += work.external.size();
      std::vector<std::string> urls;
      std::vector<const PendingExternal*> firstOf;
      std::map<std::string, std::size_t, std::less<>> seen;
      for (const PendingExternal& e : work.external) {
        if (seen.count(e.url)) continue;
        seen.emplace(e.url, urls.size());
        if (!verdicts_->claim(e.url)) continue;  // known, or another page asks it
        urls.push_back(e.url);
        firstOf.push_back(&e);
      }
      // Asked only when they stay at home, or the outside can be reached.
      // Every claimed URL is settled, even when asking fails: other pages wait for it.
      std::vector<bool> allowed(urls.size(), true);
      try {
        if (outsideGate_ && !urls.empty()) allowed = outsideGate_->allows(urls, stop);
      } catch (...) {
        for (const std::string& url : urls) verdicts_->settle(url, ProbeVerdict{});
        throw;
      }
      {
        std::vector<std::string> asked;
        std::vector<const PendingExternal*> askedFirst;
        for (std::size_t i = 0; i < urls.size(); ++i) {
          if (allowed[i]) {
            asked.push_back(std::move(urls[i]));
            askedFirst.push_back(firstOf[i]);
          } else {
            verdicts_->settle(urls[i], ProbeVerdict{});  // no verdict: it was not asked
          }
        }
        urls = std::move(asked);
        firstOf = std::move(askedFirst);
      }
      HttpProber::Options options;
      options.timeout = timeout_ ? *timeout_
                                 : std::chrono::milliseconds(settings.getBool("DirectConnect") ? 30000 : 60000);
      options.maxParallel = maxParallel_;
      std::vector<ProbeVerdict> fresh;
      const std::size_t sentBefore = prober_.requestsSent();
      try {
        fresh = prober_.probe(urls, options, stop, [&](std::size_t i) {
          observer.status("Checking \"" + firstOf[i]->shown + "\"");
        });
      } catch (...) {
        for (const std::string& url : urls) verdicts_->settle(url, ProbeVerdict{});
        throw;
      }
      for (std::size_t i = 0; i < urls.size(); ++i)
        verdicts_->settle(urls[i], i < fresh.size() ? fresh[i] : ProbeVerdict{});
      counters_.requestsSent += prober_.requestsSent() - sentBefore;
      for (const PendingExternal& e : work.external) {
        const std::optional<ProbeVerdict> v = verdicts_->await(e.url, stop);
        if (v && v->kind == ProbeVerdict::Kind::Broken) work.report(e.pass, e.url, false);
        // Without a verdict and without a stop, the link lies beyond a
        // connection test that failed: the end of the run counts it.
        if (!v && !stop.stop_requested()) ++counters_.unreachableLinks;
      }
    }

    for (int pass = 0; pass < 3; ++pass) {
      const auto addRow = [&](std::string text, bool bold) {
        BrokenLinkRow row;
        row.row.cells = {defineLogLine(context_.scope, inside, relativePath, pageName_,
                                       context_.webFolderName),
                         std::move(text)};
        row.row.itemPath = pagePath;
        row.bold = bold;
        if (row.bold) badExtLink = true;
        observer.logRow(row.row);
        result.rows.push_back(std::move(row));
      };
      for (ReportLine& line : mergeBrokenLinkEntries(std::move(work.entries[pass])))
        addRow(std::move(line.text), line.bold);
      work.entries[pass].clear();
      for (std::string& text : work.notHandled[pass]) addRow(std::move(text), false);
      result.linksNotHandled += work.notHandled[pass].size();
    }
  } catch (const std::exception&) {
    // The page's pending entries live in its own work and go with it, so
    // no other page can show them.
    result.unexpectedError = true;
    result.errorMessage = std::string(kUnexpected);
  }
  return result;
}

}  // namespace trimora::links
