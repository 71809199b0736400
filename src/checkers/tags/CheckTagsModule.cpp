#include "checkers/tags/CheckTagsModule.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "app/FileKinds.h"
#include "app/GlobalThings.h"
#include "checkers/tags/TagCount.h"
#include "platform/Files.h"
#include "platform/Labels.h"
#include "platform/Paths.h"
#include "processing/RunPaths.h"
#include "rerozovar/BlockProtection.h"
#include "rerozovar/attributes/AttributeCompletion.h"
#include "rerozovar/minify/CodeLexer.h"
#include "settings/ExclusionList.h"
#include "text/Charset.h"
#include "text/Text.h"

namespace trimora::tags {

namespace {

constexpr std::string_view kFileConstant = "$__FILE__=__FILE__;";

// Forwards the status texts of the block protection, nothing else.
struct StatusOnly : RunObserver {
  explicit StatusOnly(RunObserver& to) : to(to) {}
  void status(std::string_view t) override { to.status(t); }
  RunObserver& to;
};

}  // namespace

CheckTagsModule::CheckTagsModule(TagCheckContext context)
    : context_(context),
      images_(std::make_unique<attributes::PageImages>(
          context.places ? context.places->webFolderPath : std::string())) {}

CheckTagsModule::CheckTagsModule(TagCheckContext context,
                                 std::unique_ptr<attributes::ImageLookup> images)
    : context_(context),
      images_(std::make_unique<attributes::PageImages>(
          std::shared_ptr<attributes::ImageLookup>(std::move(images)))) {}

CheckTagsModule::~CheckTagsModule() = default;

const RunPlaces& CheckTagsModule::where() const {
  static const RunPlaces none;
  return context_.places ? *context_.places : none;
}

std::string CheckTagsModule::addSpaceToNumber(long long n) {
  return n < 10 ? "   " + std::to_string(n) : std::to_string(n);
}

std::string CheckTagsModule::defineLogLine(std::string_view path, std::string_view relPath,
                                           std::string_view pageName) const {
  // A page from outside the web folder is labelled by its folder part and
  // name; the run may hand its name as the relative path, which must not
  // stand twice.
  // A walk of the whole web folder meets its own pages only.
  const bool inside = where().ofWebFolder(path, relPath);
  if (!inside && relPath.size() >= pageName.size() &&
      relPath.substr(relPath.size() - pageName.size()) == pageName)
    relPath.remove_suffix(pageName.size());
  return links::defineLogLine(scope(), inside, relPath, pageName, where().webFolderName);
}

CheckTagsModule::LineEnds CheckTagsModule::lineEndsOf(std::string_view t) {
  if (text::containsBytes(t, "\r\n")) return LineEnds::CRLF;
  if (t.find('\n') != std::string_view::npos) return LineEnds::LF;
  return LineEnds::CR;
}

bool CheckTagsModule::usesMacCode(std::string_view t) {
  const std::size_t at = text::find(t, "charset=");
  if (at == text::npos) return false;  // no declaration: UTF-8
  const std::string_view window = t.substr(at, 30);
  for (std::string_view set : {"macintosh", "us-ascii", "iso-8859", "IBM-850", "windows-1252"})
    if (text::contains(window, set)) return true;
  return false;
}

std::string CheckTagsModule::scriptPrePass(std::string_view in, std::string_view pageName) {
  // Each "<script" or "<SCRIPT" (byte-exact; other letter cases are left)
  // is looked at once: a tab or (outside ".js" names) a blank before it
  // becomes CR, a ">" before it gets a CR after it.
  const bool jsName = FileKinds::nameHas(pageName, ".js");
  // A page that begins with a script start (any letter case) gets a CR
  // before its first "<script"; unless that start was "<script" itself,
  // also before its first "<SCRIPT".
  const bool lowerFirst = text::startsWithCI(in, "<script");
  const bool upperFirst = lowerFirst && in.substr(0, 7) != "<script";
  std::string out;
  out.reserve(in.size() + 64);
  std::size_t copied = 0;
  bool seenLower = false, seenUpper = false;
  for (std::size_t p = in.find('<'); p != std::string_view::npos; p = in.find('<', p + 1)) {
    const std::string_view word = in.substr(p, 7);
    const bool lower = word == "<script", upper = word == "<SCRIPT";
    if (!lower && !upper) continue;
    out.append(in.substr(copied, p - copied));
    copied = p;
    const char before = p > 0 ? in[p - 1] : '\0';
    if (p > 0 && (before == '\t' || (before == ' ' && !jsName)))
      out.back() = '\r';
    else if (before == '>')
      out += '\r';
    if (lower && !seenLower && lowerFirst) out += '\r';
    if (upper && !seenUpper && upperFirst) out += '\r';
    (lower ? seenLower : seenUpper) = true;
  }
  out.append(in.substr(copied));
  return out;
}

bool CheckTagsModule::isHtmlLike(std::string_view t, std::string_view name) {
  if (!FileKinds::isCodeName(name)) return true;
  // A script or style sheet holds no tags for a browser: markup written in
  // its comments and strings ("/* write the <div>s ... </div> */") does not
  // make it a page; only markup of its code itself does.
  // (A regular expression literal is code of its own: "</TABLE>" after a
  // "<" in a script lexes as one.)
  std::string code;
  if (FileKinds::isScriptOrStyleName(name)) {
    const std::string mask = minify::lexCode(t, minify::Role::Any, name).mask;
    code.assign(t);
    for (std::size_t i = 0, end = 0; i < code.size(); i = end) {
      const char m = mask[i];
      end = i;
      while (end < code.size() && mask[end] == m) ++end;
      const bool literal = m == minify::kComment || (m == minify::kString && (i == 0 || t[i - 1] != '/'));
      if (literal) std::fill(code.begin() + static_cast<std::ptrdiff_t>(i),
                             code.begin() + static_cast<std::ptrdiff_t>(end), ' ');
    }
    t = code;
  }
  if (text::contains(t.substr(0, 3000), "<HTML")) return true;
  return (text::contains(t, "</TABLE>\r") || text::contains(t, "</DIV>\r") ||
          text::contains(t, "</SPAN>\r")) &&
         !FileKinds::nameHas(name, ".php");
}

std::string CheckTagsModule::withLastServerBlockClosed(std::string text, std::string_view pageName) {
  if (!FileKinds::nameHas(pageName, ".php")) return text;
  const std::size_t open = text.rfind("<?");
  const std::size_t close = text.rfind("?>");
  if (open != std::string::npos && (close == std::string::npos || close < open)) text += "?>";
  return text;
}

// Smart handling by file size: true when the reference copy has the page's
// length (the page is then not checked); otherwise where the copy is to be
// renewed once the page is checked goes into reference.
bool CheckTagsModule::unchangedBySize(const std::string& filePath, std::string_view relPath,
                                      const Settings& settings, std::string& reference) const {
  const RunPlaces& at = where();
  if (!at.smartHandlingOn || at.scope == RunScope::File || !settings.getBool("FileSize") ||
      at.backupFolder.empty() || !at.keepsReferenceCopy(relPath))
    return false;
  const std::string copy = at.backupFolder + std::string(relPath);
  struct stat page {}, ref {};
  if (::stat(filePath.c_str(), &page) != 0) return false;
  // A link in the backup is no reference copy (its target's size says
  // nothing): the page is checked and its reference copy takes its place.
  if (::lstat(copy.c_str(), &ref) == 0 && S_ISREG(ref.st_mode) && ref.st_size == page.st_size)
    return true;
  reference = copy;
  return false;
}

void renewReferenceCopy(const RunPlaces& at, const std::string& reference,
                        std::string_view content) {
  if (reference.empty()) return;
  // A copy that cannot be made is compared again next run.
  platform::writeFileWithin(at.backupRoot, reference, content, at.foldersWithin.get());
}

TagCheckResult CheckTagsModule::CheckTags(const std::string& filePath, std::string_view content,
                                          std::string_view relPath, const Settings& settings,
                                          RunObserver& observer, std::stop_token stop) {
  TagCheckResult result;
  // Every row of the page, in order; the "Added ..." ones stand only when
  // the page was written, else `failure` says why it was not.
  struct Message {
    std::string text;
    bool added = false;
  };
  std::vector<Message> messages;
  std::string failure;
  try {
    isCorrupt_ = false;
    addedSomething_ = false;
    pageName_ = relPath.empty() ? text::replaceAllBytes(platform::baseName(filePath), "\\", "")
                                : std::string(text::nthFieldBytes(relPath, "/",
                                                                  text::countFieldsBytes(relPath, "/")));
    pageName_ = std::string(text::trim(pageName_));
    if (stop.stop_requested()) return result;

    if (unchangedBySize(filePath, relPath, settings, result.referenceCopy)) return result;

    // A page in UTF-16 or in a set that shifts by escapes holds the bytes of
    // "<", ">" and quotes inside its characters: it is checked as the UTF-8
    // text it stands for, and written back in its own set.
    pageSet_ = text::escapedOrWideCharset(content);
    const std::optional<std::string> readable =
        pageSet_.empty() ? std::nullopt : text::decode(content, pageSet_);
    if (readable) content = *readable;
    else pageSet_.clear();

    const LineEnds ends = lineEndsOf(content);
    observer.fileLabel(settings.getBool("ShowFilePaths")
                           ? where().webFolderName + "/" + std::string(relPath)
                           : pageName_);

    noHandling_ = ExclusionList::excludes(settings, relPath.empty() ? std::string_view(pageName_) : relPath,
                                          ExclusionList::ExcludedFor::Checking);
    if (noHandling_ || text::containsBytes(content, kFileConstant)) return result;
    result.handled = true;

    useMacCode_ = usesMacCode(content);
    // The page as the checks see it: CR line ends.
    std::string page = text::normalizeLineEnds(content, "\r");
    // The pre-pass only helps the checks read script starts; the written page
    // never gets its line breaks (they would split string literals in code).
    const std::string checked = withLastServerBlockClosed(scriptPrePass(page, pageName_), pageName_);
    if (!isHtmlLike(checked, pageName_)) return result;
    result.htmlLike = true;

    // Unbalanced tags.
    StatusOnly status(observer);
    PrepareHandling counting;
    const std::string separated = counting.Separation(checked, relPath, pageName_, status);
    isCorrupt_ = counting.isCorrupt;
    const bool altReport = settings.getBool("CheckAltAttributes");
    observer.status(altReport ? "Checking for dangling tags and missing attributes"
                              : "Checking for dangling tags");
    observer.progressWheel(true);  // until the run ends
    struct Progress {
      RunObserver* observer;
      long value = 0, maximum = 0;
    } bar{&observer};
    const auto count = countUnbalancedTags(
        {checked, separated, pageName_, settings.getBool("AllCodeXHTML"), isCorrupt_,
         counting.markupStores()},
        context_.singleFileProgress
            ? +[](void* c, long v, long m) {
                auto* b = static_cast<Progress*>(c);
                b->value = v;
                b->maximum = m;
                b->observer->progress(v, m);
              }
            : nullptr,
        &bar);
    isX_ = count.isX;
    for (const auto& m : count.messages) messages.push_back({m, false});
    auto step = [&] {
      if (!context_.singleFileProgress) return;
      bar.value += 2;
      observer.progress(bar.value, bar.maximum);
    };

    // Completion works on the page without the pre-pass's line breaks.
    const bool htm = FileKinds::nameHas(pageName_, ".htm");
    const bool addWH = settings.getBool("AddMissingWHAttributes");
    const bool addAlt = settings.getBool("AddMissingAltAttributes") && htm;
    PrepareHandling completing;
    std::string work;
    PrepareHandling* blocks = &counting;
    // A page without image or area tags outside its blocks has nothing to complete.
    const bool completes = (addWH || addAlt) && !isCorrupt_ &&
                           (text::contains(separated, "<img") || text::contains(separated, "<area"));
    if (completes && checked != page) {
      work = completing.Separation(page, relPath, pageName_, nullObserver());
      blocks = &completing;
      isCorrupt_ = isCorrupt_ || completing.isCorrupt;
    } else {
      work = separated;
    }

    if (addWH && completes && !isCorrupt_) {
      attributes::WidthHeightCompletion wh;
      try {
        wh = images_->complete(work, where(), filePath, relPath, settings.getBool("AllCodeXHTML"));
      } catch (const std::exception& e) {
        // The completion ends; the page goes on as it was, with its other checks.
        wh = {};
        wh.text = work;
        result.widthHeightError = e.what();
      }
      work = std::move(wh.text);
      if (wh.completed > 0) {
        addedSomething_ = true;
        const std::string word = wh.completed == 1 ? "attribute" : "attributes";
        messages.push_back(
            {" Added " + addSpaceToNumber(wh.completed) + " missing width and height " + word,
             true});
      }
    }
    step();

    if (altReport && htm && !settings.getBool("AddMissingAltAttributes")) {
      const auto missing = attributes::countMissingAlt(separated);
      if (missing.img > 0)
        messages.push_back({" Found no alt attribute in " + addSpaceToNumber(missing.img) +
                                (missing.img == 1 ? " img tag" : " img tags")});
      if (missing.area > 0)
        messages.push_back({" Found no alt attribute in " + addSpaceToNumber(missing.area) +
                                (missing.area == 1 ? " area tag" : " area tags")});
    }
    step();

    if (addAlt && completes && !isCorrupt_) {
      auto alt = attributes::addAltAttributes(work);
      work = std::move(alt.text);
      if (alt.added > 0) {
        addedSomething_ = true;
        messages.push_back({" Added " + addSpaceToNumber(alt.added) + " missing alt " +
                                (alt.added == 1 ? "attribute" : "attributes"),
                            true});
      }
    }
    step();

    if (addedSomething_ && !isCorrupt_) {
      std::string whole = blocks->Recombination(work);
      if (blocks->isCorrupt) isCorrupt_ = true;
      if (!isCorrupt_ && !text::containsBytes(whole, BlockMarker::prefix) &&
          !text::containsBytes(whole, kFileConstant)) {
        failure = writeBack(std::move(whole), ends, filePath, relPath, settings, observer, result);
      } else {
        failure = " Not written: the page's protected blocks could not be put back";
      }
    }
  } catch (const std::exception& e) {
    result.unexpectedError = true;
    result.errorMessage = e.what();
  } catch (...) {
    result.unexpectedError = true;
    result.errorMessage = "unknown error";
  }

  // The reference copy is renewed only for a page checked to its end (and
  // written, when it was to be): one that failed is checked again next run.
  if (result.unexpectedError || !failure.empty() || !result.widthHeightError.empty())
    result.referenceCopy.clear();
  std::vector<std::string> rows;
  for (auto& m : messages)
    if (!m.added || result.written) rows.push_back(std::move(m.text));
  if (!failure.empty()) {
    result.notWritten = true;
    rows.push_back(std::move(failure));
  }
  const std::string label = defineLogLine(filePath, relPath, pageName_);
  for (auto& m : rows) {
    LogListRow row{{label, std::move(m)}, filePath};
    observer.logRow(row);
    result.rows.push_back(std::move(row));
  }
  return result;
}

std::string CheckTagsModule::writeBack(std::string pageText, LineEnds ends,
                                       const std::string& filePath, std::string_view relPath,
                                       const Settings& settings, RunObserver& observer,
                                       TagCheckResult& result) {
  if (ends == LineEnds::CRLF) pageText = text::normalizeLineEnds(pageText, "\r\n");
  else if (ends == LineEnds::LF) pageText = text::normalizeLineEnds(pageText, "\n");
  if (!pageSet_.empty()) {
    std::optional<std::string> bytes = text::encode(pageText, pageSet_);
    if (!bytes) return " Not written: the checked page does not fit its character set";
    pageText = std::move(*bytes);
  }

  const RunPlaces& at = where();
  std::string out;
  if (at.insideWebFolder(filePath) && !relPath.empty())
    out = at.inDuplicate(relPath);
  else if (scope() == links::Scope::File || scope() == links::Scope::Folder)
    out = at.outputPath + (relPath.empty() ? pageName_ : std::string(relPath));
  if (out.empty() || out == std::string(relPath))
    return " Not written: no place for the checked page in the output folder";
  result.outputPath = out;
  // Never over the page itself; a link in the duplicate that leads to it
  // is replaced, never written through.
  if (RunPaths::canonicalItem(out) == RunPaths::canonicalItem(filePath))
    return " Not written: the output file is the page itself";

  const std::string folder = platform::parentPath(out);
  if (!platform::isDirectory(folder)) observer.status("Updating your duplicate web folder directory");
  // The copy that stands for the page under another letter case of its
  // name is the one written over.
  if (at.insideWebFolder(filePath) && !relPath.empty())
    if (platform::HeldFolder held;
        platform::holdFolderWithin(at.outputPath, folder, platform::OnTheWay::Found, held,
                                   at.foldersWithin.get()))
      at.takeOwnNameIn(held, relPath);
  // The duplicate gets the source's date, so a date comparison finds the
  // two alike.
  struct stat src {};
  const std::time_t modified = ::stat(filePath.c_str(), &src) == 0 ? src.st_mtime : 0;
  const platform::FileResult written =
      platform::writeFileWithin(at.outputPath, out, pageText, at.foldersWithin.get(), modified);
  if (!written) return " Could not write the checked page: " + written.error;
  result.written = true;
  if (settings.getBool("LabelColor") && platform::labelSupported(folder)) {
    observer.status("Applying color label");
    platform::setFileLabel(out, static_cast<int>(settings.getInt("LabelColorList")));
  }
  return {};
}

}  // namespace trimora::tags
