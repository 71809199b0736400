// The JPEG optimizer on the bytes of a file, at a quality the first byte
// chooses; a re-encoded picture decodes again at the source's size.

#include "ImageFuzz.h"
#include "rerozovar/images/Jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace trimora;
  fuzz::Input in(data, size);
  const long long quality = 40 + static_cast<long long>(in.choose(61));
  const std::string_view source = in.rest();
  if (fuzz::declaredPixels(source) > fuzz::kMaxFuzzPixels) return 0;
  Settings s = Settings::defaults();
  s.set("JPEGquality", quality);
  const images::ImageBytes out = fuzz::optimizeImage(source, "a.jpg", s);
  if (out.action == images::ImageAction::Recompressed) {
    images::JpegPicture before, after;
    images::decodeJpeg(source, before);
    fuzz::require(images::decodeJpeg(out.data, after).status == images::JpegDecodeResult::Status::Ok &&
                      after.width == before.width && after.height == before.height &&
                      after.space == before.space,
                  "a re-encoded JPEG does not decode at the source's size");
  }
  return 0;
}
