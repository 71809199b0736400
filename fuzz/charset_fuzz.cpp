// A page decoded by its character set, as the code view reads it, and
// encoded back, as the code editor saves it: a page read as UTF-8 or as
// windows-1252 comes back byte for byte.

#include "FuzzSupport.h"
#include "text/Charset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace trimora::text;
  trimora::fuzz::Input in(data, size);
  const std::string_view bytes = in.rest();
  const DecodedPage page = decodePage(bytes);
  trimora::fuzz::require(isValidUtf8(page.text), "a decoded page is not UTF-8");
  const EncodedPage back = encodePage(page.text, page.charset);
  if (page.charset == "UTF-8" || page.charset == "windows-1252")
    trimora::fuzz::require(back.bytes && *back.bytes == bytes, "the page did not come back");
  charsetForSaving(page.text, page.charset, page.declared);
  // A page in UTF-16 or an escape-shifted set, read as the checks read it.
  if (const auto text = escapedOrWideAsUtf8(bytes))
    trimora::fuzz::require(isValidUtf8(*text), "a page read as its text is not UTF-8");
  isKnownCharset(bytes.substr(0, 40));
  return 0;
}
