#pragma once
// Completion of image attributes, shared by the tag checker and the page
// optimizer: empty alt attributes for IMG and AREA tags that have none,
// and the measured width and height for IMG tags that have neither.
//
// Both work on a page text as the caller holds it (normally the page with
// its script, style, server and other protected blocks cut out, so tags in
// those blocks are never touched), return the complete new text, and keep
// no state between calls. Only the tags they complete change; everything
// else of the page stays byte for byte. A completed tag's name is written
// in lower case ("<IMG SRC=..." becomes "<img SRC=...").
//
//   auto alt = attributes::addAltAttributes(page);        // alt.text, alt.added
//   attributes::DiskImageLookup images(webFolderPath);    // one per run: caches sizes
//   auto wh = attributes::CompleteWidthHeight(alt.text, "news/index.html",
//                                             settings.getBool("AllCodeXHTML"), images);
//
// Decisions are made on the tag's attributes as a browser reads them
// (TagAttributes.h), never on substrings: "salt.gif" or title="Altitude"
// is no alt, alt="height chart" is no height. A tag that cannot be read
// cleanly (an open quote, a block marker among its attributes) is left
// alone. A tag holding "://" anywhere is left alone as well. Only tags of
// the page's markup are seen (forEachMarkupTag): what looks like a tag in
// a comment or in the text of a textarea, title or xmp is text and stays.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "app/RunPlaces.h"
#include "platform/CaseFreeLookup.h"
#include "rerozovar/attributes/ImageSize.h"

namespace trimora::attributes {

// A path below the web folder ("/"-separated) without "." and empty steps
// and with ".." applied; nothing when a ".." would leave the web folder.
std::optional<std::string> normalise(std::string_view rel);

// ---- alt ----

struct AltCompletion {
  std::string text;
  int added = 0;  // IMG and AREA tags that got alt="" (the page changed when > 0)
};

// Gives every IMG tag (name followed by white space) and every AREA tag
// without an alt attribute the attribute alt="", always in double quotes:
// right after the source (IMG) or link (AREA) attribute, else at the end
// of the tag. <img src="a.gif"> becomes <img src="a.gif" alt="" >, and
// <img src="p.gif" width="10"> becomes <img src="p.gif" alt="" width="10">.
AltCompletion addAltAttributes(std::string_view page);

struct MissingAltCounts {
  int img = 0;   // IMG tags (name followed by white space) without alt, "://" ones included
  int area = 0;  // AREA tags without alt
};
MissingAltCounts countMissingAlt(std::string_view page);

// ---- width and height ----

// How the completion finds and measures image files. Paths are relative
// to the web folder, "/"-separated, already free of "." and ".." (a path
// that would lead above the web folder is never asked for).
class ImageLookup {
 public:
  virtual ~ImageLookup() = default;
  // Every folder on the path exists (the file itself may not).
  virtual bool resolves(const std::string& relPath) = 0;
  // Something (file or folder) exists at the path.
  virtual bool exists(const std::string& relPath) = 0;
  // The picture's size; nothing when the item is no readable picture.
  virtual std::optional<ImageSize> measure(const std::string& relPath) = 0;
};

// The images of a web folder on disk. A name is found in any letter case
// when it is not there as written (the sites come from volumes that ignore
// case). A path whose real location (links resolved) lies outside the web
// folder counts as missing and is never opened. Answers are cached, so one
// lookup serves a whole run.
class DiskImageLookup : public ImageLookup {
 public:
  explicit DiskImageLookup(std::string webFolderPath);
  bool resolves(const std::string& relPath) override;
  bool exists(const std::string& relPath) override;
  std::optional<ImageSize> measure(const std::string& relPath) override;

 private:
  // The real path of root + relPath when it lies inside the web folder, else "".
  std::string realInside(const std::string& relPath);
  std::string caseFreePath(const std::string& relPath);

  std::recursive_mutex mutex_;  // pages of a run may ask side by side
  std::string root_;      // as given, ending "/"
  std::string realRoot_;  // canonical, ending "/"; "" when the folder does not exist
  std::unordered_map<std::string, bool> folders_;
  std::unordered_map<std::string, std::string> real_;
  std::unordered_map<std::string, std::optional<ImageSize>> sizes_;
  std::unordered_map<std::string, platform::CaseFreeIndex> indexes_;  // by folder path
};

struct WidthHeightCompletion {
  std::string text;
  int found = 0;       // IMG tags whose image file was found
  int completed = 0;   // IMG tags that got their size (the page changed when > 0)
  bool unmeasurable = false;  // a found file was no readable picture; later tags were left
  std::string unmeasurableSource;  // the first such source, for the log
};

// Whether sizes are written in double quotes: the 150 bytes from the
// page's first "!DOCTYPE" (or its first 150 bytes) name XHTML, the page
// holds "xmlns", or allCodeXHTML is set.
bool isXhtmlForSizes(std::string_view page, bool allCodeXHTML);

// The image file of a source written on the page at relPath, or nothing.
// A source beginning with "/" is taken from the web folder's root. Other
// sources are tried first where they point (the page's folder + source);
// then, the ".." steps dropped, in the page's folder and the five folders
// above it and at the root, as the original program looked them up: the
// first candidate whose folders exist is taken, and while it names nothing
// the next ones replace it, until one has no folders on disk.
std::optional<std::string> resolveImage(std::string_view source, std::string_view relPath,
                                        ImageLookup& images);

// Gives every IMG tag that has no width and no height (attributes, or
// declarations in its style) and whose source is a local image the
// measured size, as a browser shows the image (ImageSize.h). A responsive
// image (one with a srcset, or inside a <picture>) is left as it is: its
// src is the fallback, and the browser shows the picture it chooses at
// that picture's size. The size goes in as two attributes right after
// the source (width="120" height="60" on an XHTML page, width=120
// height=60 otherwise), or, when the tag has a style attribute, as
// "width: 120px; height: 60px; " at the start of the style's value. Once a found file proves no readable
// picture, no later tag of the page gets a size.
WidthHeightCompletion CompleteWidthHeight(std::string_view page, std::string_view relPath,
                                          bool allCodeXHTML, ImageLookup& images);

// ---- the images of a page, by where it lies ----

// Where the sources of a run's pages are measured, for the tag checker and
// the page optimizer alike. A page of the web folder finds them in the web
// folder, through the one lookup of the run (its answers serve every page),
// at its path below the web folder. A page of no web folder finds them
// among the files beside it, its own folder standing for the root: never
// in the web folder, whose images may bear the names of its own.
class PageImages {
 public:
  // The images of the web folder at webFolderPath on disk; none for "".
  explicit PageImages(const std::string& webFolderPath);
  explicit PageImages(std::shared_ptr<ImageLookup> webFolder);

  // CompleteWidthHeight for the page at file, handed on with relPath, as
  // RunPlaces::ofWebFolder places it.
  WidthHeightCompletion complete(std::string_view page, const RunPlaces& places,
                                 const std::string& file, std::string_view relPath,
                                 bool allCodeXHTML) const;

 private:
  std::shared_ptr<ImageLookup> webFolder_;  // null: no web folder to measure in
};

// ---- for the page optimizer ----

// Both completers as text-in, text-out functions, the form the optimizer's
// code tools take (CodeTools::addWidthHeightAttributes / addAltAttributes):
//   auto c = attributes::makeCompleters(run.thisWebFolderPath, settings.getBool("AllCodeXHTML"));
//   tools.addWidthHeightAttributes = c.addWidthHeightAttributes;
//   tools.addAltAttributes = c.addAltAttributes;
// The functions share one PageImages, so make them once per run.
struct Completers {
  std::function<std::string(const RunPlaces& places, const std::string& file,
                            const std::string& relPath, const std::string& text)>
      addWidthHeightAttributes;
  std::function<std::string(const std::string& text)> addAltAttributes;
};
Completers makeCompleters(const std::string& webFolderPath, bool allCodeXHTML);

}  // namespace trimora::attributes
