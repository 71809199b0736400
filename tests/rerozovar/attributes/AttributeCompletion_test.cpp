#include "rerozovar/attributes/AttributeCompletion.h"

#include <gtest/gtest.h>

#include "support/NamedPipes.h"
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>

#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Paths.h"
#include "rerozovar/attributes/ImageSize.h"
#include "rerozovar/images/Jpeg.h"

using namespace trimora;
using namespace trimora::attributes;

namespace {

struct AltCase {
  const char* in;
  const char* out;
  int added;
};

TEST(AddAltAttributes, CompletesOnlyTheTagsThatLackAnAlt) {
  const AltCase cases[] = {
      {R"(<img src="a.gif">)", R"(<img src="a.gif" alt="" >)", 1},
      {R"(<img src="pic.gif" width="10" height="20">)",
       R"(<img src="pic.gif" alt="" width="10" height="20">)", 1},
      {R"(<img src="pic.jpeg" border="0">)", R"(<img src="pic.jpeg" alt="" border="0">)", 1},
      {R"(<img src="a.png" />)", R"(<img src="a.png" alt="" />)", 1},
      {R"(<IMG SRC="a.gif">)", R"(<img SRC="a.gif" alt="" >)", 1},
      {R"(<img src="x">)", R"(<img src="x" alt="" >)", 1},
      // Unquoted source followed by another attribute: nothing is split.
      {R"(<img src=a.gif width=5>)", R"(<img src=a.gif alt="" width=5>)", 1},
      {R"(<img src="../x.bmp">)", R"(<img src="../x.bmp" alt="" >)", 1},
      // Words that merely hold the letters are no alt attribute.
      {R"(<img src="salt.gif">)", R"(<img src="salt.gif" alt="" >)", 1},
      {R"(<img src="a.gif" title="Altitude">)", R"(<img src="a.gif" alt="" title="Altitude">)", 1},
      // Tags that have one, or point to another server, stay as they are (letter case too).
      {R"(<IMG SRC="b.gif" ALT="b">)", R"(<IMG SRC="b.gif" ALT="b">)", 0},
      {R"(<img src="http://x.org/a.gif">)", R"(<img src="http://x.org/a.gif">)", 0},
      // Area tags go behind their link, or at the end.
      {R"(<AREA shape="rect" href="a.html">)", R"(<area shape="rect" href="a.html" alt="" >)", 1},
      {R"(<area shape=rect/>)", R"(<area shape=rect alt="" />)", 1},
      // A tag left open, a block marker among the attributes.
      {R"(<img src="a.gif")", R"(<img src="a.gif")", 0},
      {"<img src=\"a.gif\" <^7@q3abcdef3\x06>>", "<img src=\"a.gif\" <^7@q3abcdef3\x06>>", 0},
      // "<" and ">" inside a quoted value, a block marker among them, are the value's.
      {"<img src=\"<^7@q3abcdef3\x06>\">", "<img src=\"<^7@q3abcdef3\x06>\" alt=\"\" >", 1},
      {R"(<img title="<img src=x>">)", R"(<img title="<img src=x>" alt="" >)", 1},
      // <img> without blank after the name is not an image tag to complete.
      {R"(<img>)", R"(<img>)", 0},
      {"<img\tsrc=\"t.gif\">", "<img\tsrc=\"t.gif\" alt=\"\" >", 1},
  };
  for (const auto& c : cases) {
    const auto r = addAltAttributes(c.in);
    EXPECT_EQ(r.text, c.out) << c.in;
    EXPECT_EQ(r.added, c.added) << c.in;
  }
}

TEST(AddAltAttributes, LeavesTheRestOfThePageAndIsIdempotent) {
  const std::string page =
      "<p>Press  Alt\b twice</p>\r<img src=\"a.gif\">\r<p>x  ALT y</p><img src=\"b.gif\" alt=\"\">";
  const auto first = addAltAttributes(page);
  EXPECT_EQ(first.added, 1);
  EXPECT_EQ(first.text,
            "<p>Press  Alt\b twice</p>\r<img src=\"a.gif\" alt=\"\" >\r<p>x  ALT y</p><img "
            "src=\"b.gif\" alt=\"\">");
  const auto second = addAltAttributes(first.text);
  EXPECT_EQ(second.added, 0);
  EXPECT_EQ(second.text, first.text);
}

TEST(CountMissingAlt, CountsImgAndAreaTagsByTheirAttributes) {
  const auto c = countMissingAlt(
      R"(<img src="a.gif"><IMG SRC="b.gif" ALT="b"><img src="http://x/c.gif"><img src="salt.gif">)"
      R"(<area href="a"><AREA ALT="" href="b"><img)"
      "\n"
      R"(src="n.gif">)");
  EXPECT_EQ(c.img, 4);  // the line break after the name counts as white space
  EXPECT_EQ(c.area, 1);
}

// ---------------------------------------------------------------- image headers

std::string png(unsigned w, unsigned h) {
  std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (unsigned v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
  s += std::string("\x08\x06\0\0\0", 5);
  return s;
}
std::string gif(unsigned w, unsigned h) {
  std::string s = "GIF89a";
  s += static_cast<char>(w & 0xFF);
  s += static_cast<char>(w >> 8);
  s += static_cast<char>(h & 0xFF);
  s += static_cast<char>(h >> 8);
  s += std::string("\xf7\0\0", 3);
  return s;
}
std::string jpeg(unsigned w, unsigned h, std::size_t exifBytes) {
  std::string s("\xff\xd8", 2);
  // An APP1 segment of exifBytes, then a fill byte, then the frame header.
  s += "\xff\xe1";
  s += static_cast<char>((exifBytes + 2) >> 8);
  s += static_cast<char>((exifBytes + 2) & 0xFF);
  s += std::string(exifBytes, 'E');
  s += std::string("\xff\xff\xc2\0\x11\x08", 6);
  s += static_cast<char>(h >> 8);
  s += static_cast<char>(h & 0xFF);
  s += static_cast<char>(w >> 8);
  s += static_cast<char>(w & 0xFF);
  s += std::string(12, '\0');
  return s;
}

TEST(ImageSize, ReadsPngGifAndJpegHeaders) {
  EXPECT_EQ(measureImageHeader(png(120, 60)), (ImageSize{120, 60}));
  EXPECT_EQ(measureImageHeader(gif(513, 2)), (ImageSize{513, 2}));
  EXPECT_EQ(measureImageHeader(jpeg(640, 480, 10)), (ImageSize{640, 480}));
  // Damaged, cut short, zero-sized or another format: no size.
  EXPECT_FALSE(measureImageHeader(png(120, 60).substr(0, 20)));
  EXPECT_FALSE(measureImageHeader(png(0, 60)));
  EXPECT_FALSE(measureImageHeader(jpeg(640, 480, 10).substr(0, 20)));
  EXPECT_FALSE(measureImageHeader(std::string("\xff\xd8\xff\xda\0\x02", 6)));  // scan before frame
  EXPECT_FALSE(measureImageHeader("BM6\0\0\0"));
  EXPECT_FALSE(measureImageHeader(""));
}

TEST(ImageSize, ReadsAFileSegmentBySegment) {
  platform::TempFolder tmp;
  ASSERT_TRUE(tmp.ok());
  const std::string big = tmp.path() + "big.jpg";
  ASSERT_TRUE(platform::writeFileAtomic(big, jpeg(3000, 2000, 60000)));
  EXPECT_EQ(measureImageFile(big), (ImageSize{3000, 2000}));
  EXPECT_FALSE(measureImageFile(tmp.path()));  // a folder
  EXPECT_FALSE(measureImageFile(tmp.path() + "none.gif"));
  // A named pipe of an image's name is no image, and is not waited for.
  const std::string pipe = tmp.path() + "pipe.png";
  ASSERT_TRUE(trimora::testing::makeNamedPipe(pipe));
  EXPECT_TRUE(trimora::testing::endsWithoutWaitingOn({pipe}, [&] { EXPECT_FALSE(measureImageFile(pipe)); }));
}

// A JPEG segment, a PNG chunk (its CRC is not read), the EXIF payload of
// an orientation.
std::string segment(char marker, std::string_view payload) {
  const std::size_t n = payload.size() + 2;
  return std::string("\xff") + marker + static_cast<char>(n >> 8) + static_cast<char>(n & 0xFF) +
         std::string(payload);
}
std::string chunk(std::string_view type, std::string_view data) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((data.size() >> shift) & 0xFF);
  return s + std::string(type) + std::string(data) + std::string(4, '\0');
}
std::string exif(int orientation) { return images::orientationExif(orientation); }

// Browsers show a picture turned by its EXIF orientation: 5 to 8 turn it a
// quarter, so its shown width is its stored height.
TEST(ImageSize, IsTheSizeTheOrientationShows) {
  const std::string soi("\xff\xd8", 2);
  const std::string frame = segment('\xc0', std::string("\x08\0\x0a\0\x28\x01\x01\x11\0", 9));
  const std::string scan = segment('\xda', std::string(10, '\0'));
  const std::string ihdr = png(40, 10) + std::string(4, '\0');
  const std::string idat = chunk("IDAT", "pixels");
  const ImageSize stored{40, 10}, turned{10, 40};
  const struct {
    const char* name;
    std::string bytes;
    ImageSize shown;
  } cases[] = {
      {"orientation 1", soi + segment('\xe1', exif(1)) + frame + scan, stored},
      {"orientation 3 (upside down)", soi + segment('\xe1', exif(3)) + frame + scan, stored},
      {"orientation 4", soi + segment('\xe1', exif(4)) + frame + scan, stored},
      {"orientation 5", soi + segment('\xe1', exif(5)) + frame + scan, turned},
      {"orientation 6", soi + segment('\xe1', exif(6)) + frame + scan, turned},
      {"orientation 7", soi + segment('\xe1', exif(7)) + frame + scan, turned},
      {"orientation 8", soi + segment('\xe1', exif(8)) + frame + scan, turned},
      {"no orientation", soi + segment('\xe1', std::string("Exif\0\0MM\0\x2a\0\0\0\x08\0\0", 16)) + frame + scan, stored},
      // Read as the decoder reads it: the first EXIF block that names one,
      // anywhere before the scan.
      {"after the frame", soi + frame + segment('\xe1', exif(6)) + scan, turned},
      {"behind other APP1 data", soi + segment('\xe1', "http://ns.adobe.com/xap/1.0/") + segment('\xe1', exif(6)) + frame + scan, turned},
      {"the first of two", soi + segment('\xe1', exif(8)) + segment('\xe1', exif(1)) + frame + scan, turned},
      {"after the scan", soi + frame + scan + segment('\xe1', exif(6)), stored},
      {"cut short behind the frame", soi + segment('\xe1', exif(6)) + frame.substr(0, frame.size() - 4), turned},
      {"PNG, eXIf before the pixels", ihdr + chunk("eXIf", exif(6).substr(6)) + idat, turned},
      {"PNG, eXIf behind the pixels", ihdr + idat + chunk("eXIf", exif(6).substr(6)), stored},
      {"PNG, orientation 2", ihdr + chunk("gAMA", "1234") + chunk("eXIf", exif(2).substr(6)) + idat, stored},
  };
  for (const auto& c : cases) EXPECT_EQ(measureImageHeader(c.bytes), c.shown) << c.name;
}

// ---------------------------------------------------------------- width and height

// Images by relative path; folders are implied by the files and listed extras.
struct FakeImages : ImageLookup {
  std::map<std::string, std::optional<ImageSize>> files;
  std::set<std::string> folders;
  std::vector<std::string> asked;
  void addFolders() {
    for (const auto& [path, size] : files) {
      std::string f = path;
      while (f.find('/') != std::string::npos) {
        f = f.substr(0, f.rfind('/'));
        folders.insert(f);
      }
    }
  }
  bool resolves(const std::string& rel) override {
    const auto slash = rel.rfind('/');
    return slash == std::string::npos || folders.count(rel.substr(0, slash));
  }
  bool exists(const std::string& rel) override {
    return files.count(rel) || folders.count(rel) || rel.empty();
  }
  std::optional<ImageSize> measure(const std::string& rel) override {
    asked.push_back(rel);
    auto it = files.find(rel);
    return it == files.end() ? std::nullopt : it->second;
  }
};

TEST(CompleteWidthHeight, WritesSizesAsAttributesOrIntoTheStyle) {
  FakeImages images;
  images.files = {{"logo.gif", ImageSize{120, 60}}, {"a.gif", ImageSize{5, 7}}};
  images.addFolders();
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {R"(<html xmlns="x"><img src="logo.gif" />)",
       R"(<html xmlns="x"><img src="logo.gif" width="120" height="60" />)"},
      {R"(<IMG SRC="logo.gif">)", R"(<img SRC="logo.gif" width=120 height=60>)"},
      {R"(<img src=logo.gif border=0>)", R"(<img src=logo.gif width=120 height=60 border=0>)"},
      {R"(<img alt="Logo" src="a.gif">)", R"(<img alt="Logo" src="a.gif" width=5 height=7>)"},
      {R"(<img src="a.gif" alt="height chart">)",
       R"(<img src="a.gif" width=5 height=7 alt="height chart">)"},
      {R"(<img src="logo.gif" style="border: 0">)",
       R"(<img src="logo.gif" style="width: 120px; height: 60px; border: 0">)"},
      {R"(<img style='border:0' src="logo.gif">)",
       R"(<img style='width: 120px; height: 60px; border:0' src="logo.gif">)"},
      {R"(<img src="logo.gif" style=border:0>)",
       R"(<img src="logo.gif" style="width: 120px; height: 60px; border:0">)"},
      {R"(<img src=logo.gif/>)", R"(<img src=logo.gif width=120 height=60 />)"},
      {R"(<img src="logo.gif"alt="x">)", R"(<img src="logo.gif" width=120 height=60 alt="x">)"},
      // Left as they are.
      {R"(<img src="a.gif" width="10">)", R"(<img src="a.gif" width="10">)"},
      {R"(<img src="a.gif" style="height:5px">)", R"(<img src="a.gif" style="height:5px">)"},
      {R"(<img src="http://x.org/a.gif">)", R"(<img src="http://x.org/a.gif">)"},
      {R"(<img src="a.gif" longdesc="http://x">)", R"(<img src="a.gif" longdesc="http://x">)"},
      {R"(<img src="//cdn/a.gif">)", R"(<img src="//cdn/a.gif">)"},
      {R"(<img src="missing.gif">)", R"(<img src="missing.gif">)"},
      {R"(<IMG src="">)", R"(<IMG src="">)"},
  };
  for (const auto& c : cases) {
    const auto r = CompleteWidthHeight(c.in, "index.html", false, images);
    EXPECT_EQ(r.text, c.out) << c.in;
    EXPECT_FALSE(r.unmeasurable) << c.in;
  }
  // A DOCTYPE naming XHTML, or the setting, quotes the values.
  EXPECT_EQ(CompleteWidthHeight(R"(<IMG SRC="a.gif">)", "index.html", true, images).text,
            R"(<img SRC="a.gif" width="5" height="7">)");
}

// What only looks like an image tag (in a comment, in the text of a
// textarea, title or xmp) is page text: no completion changes it and the
// report counts none. The content of a conditional comment is markup.
TEST(Completions, SeeOnlyTheTagsOfThePagesMarkup) {
  FakeImages images;
  images.files = {{"a.gif", ImageSize{5, 7}}};
  images.addFolders();
  const std::string asText[] = {
      R"(<textarea><img src="a.gif"><area href="x"></textarea>)",
      R"(<TITLE>An <img src="a.gif"> tag</TITLE>)",
      R"(<xmp><img src="a.gif"></xmp>)",
      R"(<!-- <img src="a.gif"> <area href="x"> -->)",
      R"(<textarea>never closed <img src="a.gif">)",
  };
  for (const std::string& page : asText) {
    EXPECT_EQ(addAltAttributes(page).text, page);
    EXPECT_EQ(CompleteWidthHeight(page, "index.html", false, images).text, page);
    const MissingAltCounts missing = countMissingAlt(page);
    EXPECT_EQ(missing.img + missing.area, 0) << page;
  }
  const std::string page =
      R"(<textarea><img src="a.gif"></textarea><img src="a.gif"><!--[if IE]><img src="a.gif"><![endif]-->)";
  EXPECT_EQ(addAltAttributes(page).text,
            R"(<textarea><img src="a.gif"></textarea><img src="a.gif" alt="" ><!--[if IE]><img src="a.gif" alt="" ><![endif]-->)");
  EXPECT_EQ(CompleteWidthHeight(page, "index.html", false, images).completed, 2);
  EXPECT_EQ(countMissingAlt(page).img, 2);
}

// A responsive image is shown at the size of the picture the browser
// chooses; its src is only the fallback. Its alt is completed all the same.
TEST(CompleteWidthHeight, LeavesAResponsiveImageAlone) {
  FakeImages images;
  images.files = {{"small.gif", ImageSize{30, 20}}, {"big.gif", ImageSize{600, 400}}};
  images.addFolders();
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {R"(<img src="small.gif" srcset="big.gif 600w" sizes="300px">)",
       R"(<img src="small.gif" srcset="big.gif 600w" sizes="300px">)"},
      {R"(<img src="small.gif" SRCSET="small.gif 1x, big.gif 2x">)",
       R"(<img src="small.gif" SRCSET="small.gif 1x, big.gif 2x">)"},
      {R"P(<picture><source srcset="big.gif" media="(min-width: 800px)"><img src="small.gif"></picture>)P",
       R"P(<picture><source srcset="big.gif" media="(min-width: 800px)"><img src="small.gif"></picture>)P"},
      // Behind the picture's end, images are sized again.
      {R"(<PICTURE><img src="small.gif"></PICTURE><img src="small.gif">)",
       R"(<PICTURE><img src="small.gif"></PICTURE><img src="small.gif" width=30 height=20>)"},
      {R"(<picture><img src="small.gif"> never closed <img src="big.gif">)",
       R"(<picture><img src="small.gif"> never closed <img src="big.gif">)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompleteWidthHeight(c.in, "index.html", false, images).text, c.out) << c.in;
  EXPECT_EQ(addAltAttributes(cases[2].in).added, 1);
  EXPECT_EQ(addAltAttributes(cases[0].in).added, 1);
}

TEST(CompleteWidthHeight, AFileThatIsNoPictureEndsTheCompletionOfThePage) {
  FakeImages images;
  images.files = {{"a.gif", ImageSize{1, 2}}, {"bad.gif", std::nullopt}, {"c.gif", ImageSize{3, 4}}};
  images.addFolders();
  const auto r = CompleteWidthHeight(
      "<p>\b</p><img src=\"a.gif\"><img src=\"bad.gif\"><img src=\"c.gif\">", "index.html",
      false, images);
  EXPECT_EQ(r.text,
            "<p>\b</p><img src=\"a.gif\" width=1 height=2><img src=\"bad.gif\"><img "
            "src=\"c.gif\">");
  EXPECT_EQ(r.found, 3);
  EXPECT_EQ(r.completed, 1);
  EXPECT_TRUE(r.unmeasurable);
  EXPECT_EQ(r.unmeasurableSource, "bad.gif");
}

TEST(ResolveImage, FollowsTheLinkFirstThenTheOriginalCandidateOrder) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> extraFolders;
    const char* source;
    const char* page;
    const char* expected;  // "" for none
  } cases[] = {
      // Where the link points, before anything else.
      {{"news/pics/a.gif", "news/2009/pics/a.gif", "pics/a.gif"}, {}, "../pics/a.gif",
       "news/2009/index.html", "news/pics/a.gif"},
      // Not there: the ".." steps are dropped and the folders tried from the page's up.
      {{"news/2009/pics/a.gif", "pics/a.gif"}, {}, "../pics/a.gif", "news/2009/index.html",
       "news/2009/pics/a.gif"},
      {{"news/2009/pics/a.gif", "news/pics/a.gif"}, {}, "../../pics/a.gif",
       "news/2009/index.html", "news/2009/pics/a.gif"},
      {{"news/pics/a.gif", "pics/a.gif"}, {}, "../../pics/a.gif", "news/2009/index.html",
       "pics/a.gif"},
      {{"pics/a.gif"}, {}, "../pics/a.gif", "news/2009/index.html", "pics/a.gif"},
      {{"news/pics/a.gif"}, {}, "pics/a.gif", "news/index.html", "news/pics/a.gif"},
      {{"pics/a.gif"}, {}, "pics/a.gif", "news/index.html", "pics/a.gif"},
      // The original second pass ends at a candidate without folders.
      {{"pics/a.gif"}, {"news/2009/pics"}, "pics/a.gif", "news/2009/index.html", ""},
      // From the root for "/", and never above the web folder.
      {{"pics/a.gif", "news/pics/a.gif"}, {}, "/pics/a.gif", "news/index.html", "pics/a.gif"},
      {{"a.gif"}, {}, "../../../../../../../a.gif", "x/index.html", ""},
      {{"a.gif"}, {}, "../a.gif", "index.html", "a.gif"},
  };
  for (const auto& c : cases) {
    FakeImages images;
    for (const auto& f : c.files) images.files[f] = ImageSize{1, 1};
    images.addFolders();
    for (const auto& f : c.extraFolders) images.folders.insert(f);
    const auto r = resolveImage(c.source, c.page, images);
    EXPECT_EQ(r.value_or(""), c.expected) << c.source << " on " << c.page;
  }
}

TEST(DiskImageLookup, NeverOpensAFileOutsideTheWebFolder) {
  platform::TempFolder tmp;
  ASSERT_TRUE(tmp.ok());
  const std::string site = tmp.path() + "site/";
  ASSERT_TRUE(platform::makeDirectories(site + "news"));
  ASSERT_TRUE(platform::writeFileAtomic(site + "news/in.png", png(3, 4)));
  ASSERT_TRUE(platform::writeFileAtomic(tmp.path() + "secret.png", png(9, 9)));
  ASSERT_EQ(::symlink((tmp.path() + "secret.png").c_str(), (site + "news/out.png").c_str()), 0);
  DiskImageLookup disk(site);
  EXPECT_TRUE(disk.resolves("news/in.png"));
  EXPECT_EQ(disk.measure("news/in.png"), (ImageSize{3, 4}));
  EXPECT_FALSE(disk.exists("news/out.png"));
  EXPECT_FALSE(disk.measure("news/out.png"));
  EXPECT_FALSE(disk.resolves("nofolder/x.png"));
  // Another letter case, as a Mac volume finds it.
  EXPECT_EQ(disk.measure("NEWS/In.PNG"), (ImageSize{3, 4}));
  EXPECT_TRUE(disk.resolves("News/x.png"));
  EXPECT_FALSE(disk.exists("news/Out.png"));

  const auto r = CompleteWidthHeight(
      R"(<img src="in.png"><img src="out.png"><img src="../../secret.png">)", "news/p.html",
      false, disk);
  EXPECT_EQ(r.text, R"(<img src="in.png" width=3 height=4><img src="out.png"><img src="../../secret.png">)");
  EXPECT_FALSE(r.unmeasurable);
}

// Where a page lies decides whose images it is measured from: a page of
// the web folder the web folder's, a page of no web folder those beside it.
TEST(PageImages, MeasureWhereThePageLies) {
  platform::TempFolder tmp;
  ASSERT_TRUE(tmp.ok());
  const std::string web = tmp.path() + "site/", elsewhere = tmp.path() + "elsewhere/";
  ASSERT_TRUE(platform::makeDirectories(web + "news/pics"));
  ASSERT_TRUE(platform::makeDirectories(web + "pics"));
  ASSERT_TRUE(platform::makeDirectories(elsewhere + "pics"));
  ASSERT_TRUE(platform::writeFileAtomic(web + "news/pics/a.gif", gif(8, 9)));
  ASSERT_TRUE(platform::writeFileAtomic(web + "pics/b.gif", gif(5, 5)));
  ASSERT_TRUE(platform::writeFileAtomic(elsewhere + "pics/a.gif", gif(3, 4)));
  RunPlaces places;
  places.scope = RunScope::File;
  places.webFolderPath = web;
  places.canonicalWebFolder = platform::canonicalPath(web) + "/";
  const PageImages images(web);
  struct Case {
    std::string file, relPath, page, expected;
  } cases[] = {
      {web + "news/index.html", "news/index.html", R"(<IMG SRC="pics/a.gif">)",
       R"(<img SRC="pics/a.gif" width=8 height=9>)"},
      {elsewhere + "x.html", "", R"(<img src="pics/a.gif">)",
       R"(<img src="pics/a.gif" width=3 height=4>)"},
      // An image only the web folder has is none of a page of elsewhere.
      {elsewhere + "x.html", "", R"(<img src="pics/b.gif">)", R"(<img src="pics/b.gif">)"},
      {elsewhere + "x.html", "", R"(<img src="/pics/b.gif">)", R"(<img src="/pics/b.gif">)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(images.complete(c.page, places, c.file, c.relPath, false).text, c.expected)
        << c.file << " " << c.page;
  // Without a web folder its pages get nothing, and the disk is not searched from "/".
  EXPECT_EQ(PageImages("").complete(cases[0].page, places, cases[0].file, "news/index.html", false).text,
            cases[0].page);

  // The optimizer's text-in, text-out form measures the same.
  const auto c = makeCompleters(web, false);
  const std::string page = c.addWidthHeightAttributes(places, elsewhere + "x.html", "", cases[1].page);
  EXPECT_EQ(page, cases[1].expected);
  EXPECT_EQ(c.addAltAttributes(page), R"(<img src="pics/a.gif" alt="" width=3 height=4>)");
}

TEST(CompleteWidthHeight, IsLinearOnALongPage) {
  FakeImages images;
  images.files = {{"a.gif", ImageSize{1, 1}}};
  images.addFolders();
  std::string page;
  // Open quotes and tags without ">" must not make any search run to the end each time.
  for (int i = 0; i < 20000; ++i) page += "<img src=\"a.gif\"><b title=\"x>";
  const auto r = CompleteWidthHeight(page, "index.html", false, images);
  EXPECT_EQ(r.completed, 20000);
  EXPECT_EQ(addAltAttributes(page).added, 20000);
  const std::string open(200000, '<');
  EXPECT_EQ(CompleteWidthHeight(open + "<img src=\"a.gif\"", "index.html", false, images).completed, 0);
  // Pictures opened again and again, each searching for its end.
  std::string pictures;
  for (int i = 0; i < 20000; ++i) pictures += "<picture><img src=\"a.gif\"></picture><img src=\"a.gif\">";
  EXPECT_EQ(CompleteWidthHeight(pictures, "index.html", false, images).completed, 20000);
  std::string unclosed;
  for (int i = 0; i < 20000; ++i) unclosed += "<picture><img src=\"a.gif\">";
  EXPECT_EQ(CompleteWidthHeight(unclosed, "index.html", false, images).completed, 0);
}

}  // namespace
