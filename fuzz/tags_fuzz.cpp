// The tag checker's count of unbalanced tags on one page, before and after
// its blocks are cut out, as an HTML or an XHTML page.

#include "FuzzSupport.h"
#include "app/RunObserver.h"
#include "checkers/tags/TagCount.h"
#include "rerozovar/BlockProtection.h"
#include "text/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace trimora;
  static const char* const kNames[] = {"a.html", "a.htm", "a.xml", "a.php", "a.asp"};
  fuzz::Input in(data, size);
  const std::string_view name = kNames[in.choose(std::size(kNames))];
  const bool allXhtml = in.choose(2) == 1;
  std::string page(in.rest());
  text::normalizeLineEndsInPlace(page, '\r');
  PrepareHandling blocks;
  const std::string separated = blocks.Separation(page, name, name, nullObserver());
  tags::TagCountInput input{page, separated, name, allXhtml};
  const tags::TagCountResult result = tags::countUnbalancedTags(input);
  fuzz::require(result.namesChecked <= result.listSize, "more names checked than listed");
  tags::prepareCheckStor(separated);
  return 0;
}
