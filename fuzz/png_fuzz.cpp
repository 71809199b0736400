// The PNG optimizer on the bytes of a file: the first byte chooses the
// effort and whether a picture without transparency may become JPEG data.
// A recompressed PNG holds exactly the source's pixels.

#include "ImageFuzz.h"
#include "rerozovar/images/Png.h"

namespace {

using namespace trimora;

bool samePixels(std::string_view a, std::string_view b) {
  images::RgbaImage x, y;
  if (!images::decodePng(a, x, nullptr, nullptr) || !images::decodePng(b, y, nullptr, nullptr))
    return false;
  if (x.width != y.width || x.height != y.height || x.samples.size() != y.samples.size())
    return false;
  for (std::size_t i = 0; i < x.samples.size(); ++i)
    if (x.sample16(i) != y.sample16(i)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const std::size_t choice = in.choose(6);
  const std::string_view source = in.rest();
  if (fuzz::declaredPixels(source) > fuzz::kMaxFuzzPixels) return 0;
  Settings s = Settings::defaults();
  s.set("PNGcompressionLevel", static_cast<long long>(choice % 3));
  s.set("ConvertPNG", choice >= 3);
  const images::ImageBytes out = fuzz::optimizeImage(source, "a.png", s);
  if (out.action == images::ImageAction::Recompressed)
    fuzz::require(samePixels(source, out.data), "a recompressed PNG changed its pixels");
  return 0;
}
