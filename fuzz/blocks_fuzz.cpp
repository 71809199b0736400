// Block protection's round trip: whatever the page, putting the blocks
// back gives the page that was cut, byte for byte but for the letter case
// of the tag words.

#include "FuzzSupport.h"
#include "app/RunObserver.h"
#include "rerozovar/BlockProtection.h"
#include "text/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace trimora;
  static const char* const kNames[] = {"a.html", "a.asp", "a.php", "a.htm", "a.cfm", "a.shtml"};
  fuzz::Input in(data, size);
  const std::string_view name = kNames[in.choose(std::size(kNames))];
  const std::string page(in.rest());
  PrepareHandling blocks;
  const std::string marked = blocks.Separation(page, name, name, nullObserver());
  const std::string back = blocks.Recombination(marked);
  fuzz::require(back.size() == page.size() && text::equalsCI(back, page),
                "the page came back other than it was cut");
  return 0;
}
