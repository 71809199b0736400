// The PNG optimizer on the bytes of a file: the first byte chooses the
// effort and whether a picture without transparency may become JPEG data.
// A recompressed PNG holds exactly the source's pixels. The same bytes,
// cut into pieces that are deflated on their own and joined, inflate to
// themselves; read as a deflate stream, they are read within their end.

#include "ImageFuzz.h"
#include <zlib.h>

#include <vector>

#include "rerozovar/images/Png.h"
#include "rerozovar/images/PngStages.h"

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

// The bytes cut in pieces at places they choose themselves, each deflated
// at a level of its own, joined into one stream.
void joinedPiecesInflate(std::string_view bytes) {
  using namespace images::png;
  std::vector<DeflatedPiece> pieces;
  std::size_t at = 0;
  while (at < bytes.size() || pieces.empty()) {
    const std::size_t left = bytes.size() - at;
    const std::size_t n = left ? std::min(left, 1 + static_cast<unsigned char>(bytes[at]) * 13 % (left + 1)) : 0;
    const int level = 1 + static_cast<int>(pieces.size() * 5 + n) % 12;
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
    pieces.emplace_back();
    fuzz::require(deflatePiece({p, n}, level, pieces.back()), "a piece could not be deflated");
    at += n;
  }
  const std::size_t promised = joinedSize(pieces);
  const std::string joined = joinPieces(pieces);
  fuzz::require(joined.size() == promised, "the joined stream is not the size promised");
  std::string back(bytes.size() + 1, '\0');
  uLongf length = static_cast<uLongf>(back.size());
  fuzz::require(uncompress(reinterpret_cast<Bytef*>(back.data()), &length, reinterpret_cast<const Bytef*>(joined.data()),
                           static_cast<uLong>(joined.size())) == Z_OK &&
                    std::string_view(back.data(), length) == bytes,
                "joined pieces do not inflate to their bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const std::size_t choice = in.choose(6);
  const std::string_view source = in.rest();
  images::png::DeflateShape shape;
  images::png::readDeflateShape(source, shape);
  joinedPiecesInflate(source);
  if (fuzz::declaredPixels(source) > fuzz::kMaxFuzzPixels) return 0;
  Settings s = Settings::defaults();
  s.set("PNGcompressionLevel", static_cast<long long>(choice % 3));
  s.set("ConvertPNG", choice >= 3);
  const images::ImageBytes out = fuzz::optimizeImage(source, "a.png", s);
  if (out.action == images::ImageAction::Recompressed)
    fuzz::require(samePixels(source, out.data), "a recompressed PNG changed its pixels");
  return 0;
}
