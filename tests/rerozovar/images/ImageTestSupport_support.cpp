/*
 * Builds PNG and JPEG files in memory and reads them back, so that tests can compare what went in
 * with what an optimizer made of it. A picture goes from a builder of samples through a writer to
 * a string of file bytes; the readers take such bytes back to samples, header facts or single
 * chunks. Both libraries report fatal errors by a long jump: the writers turn it into an
 * exception, the readers into an empty or false result. Each call makes and destroys its own
 * library structures, so nothing is shared between calls.
 */
#include "rerozovar/images/ImageTestSupport.h"

#include "rerozovar/images/Jpeg.h"

#include <png.h>
#include <jpeglib.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace trimora::images::testing {

namespace {

void appendData(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
void noFlush(png_structp) {}

struct Reader {
  std::string_view data;
  std::size_t pos = 0;
};
// png_error does not return, so a read past the end of the view never reaches the copy. As pos
// moves only after that check, it stays within the data and the subtraction cannot wrap.
void readData(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (r->data.size() - r->pos < n) png_error(png, "short");
  std::copy(r->data.data() + r->pos, r->data.data() + r->pos + n, out);
  r->pos += n;
}
// Serves as both error and warning handler. When an error handler returns, libpng goes on to its
// default one, which jumps to the setjmp point, so decoding does not continue after an error.
void quiet(png_structp, png_const_charp) {}

// The bytes are widened before the shift, so that a first byte of 0x80 or more does not shift into
// the sign of an int.
std::uint32_t be32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

// Rounds up to whole bytes, as PNG scanlines start on a byte: 13 grey pixels of 2 bits are 26
// bits, and (26 + 7) / 8 gives 4 bytes. The filter byte before each row is not counted.
std::size_t rowBytes(const PngPicture& s) {
  int channels = s.colorType == 0 ? 1 : s.colorType == 2 ? 3 : s.colorType == 3 ? 1 : s.colorType == 4 ? 2 : 4;
  return (std::size_t{s.width} * static_cast<std::size_t>(channels * s.bitDepth) + 7) / 8;
}

// The caller must supply height times rowBytes bytes in rows, in plain top-to-bottom order even
// for an interlaced picture; png_write_image makes the Adam7 passes itself.
std::string writePng(const PngPicture& s) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("writePng failed");
  }
  png_set_write_fn(png, &out, appendData, noFlush);
  png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> pal;
  // Stops at the last whole triple; adding to i rather than subtracting from the size keeps an
  // empty palette from wrapping.
  for (std::size_t i = 0; i + 2 < s.palette.size(); i += 3)
    pal.push_back(png_color{s.palette[i], s.palette[i + 1], s.palette[i + 2]});
  if (!pal.empty()) png_set_PLTE(png, info, pal.data(), static_cast<int>(pal.size()));
  png_color_16 trns{};
  // This list may be shorter than the palette: PNG takes the entries past its end as opaque.
  if (!s.paletteAlpha.empty())
    png_set_tRNS(png, info, s.paletteAlpha.data(), static_cast<int>(s.paletteAlpha.size()), nullptr);
  if (s.transparentColour) {
    const auto& c = *s.transparentColour;
    // Any size other than 1 is read as three values, so a colour must have exactly one or at least
    // three.
    if (c.size() == 1) trns.gray = c[0];
    else trns.red = c[0], trns.green = c[1], trns.blue = c[2];
    png_set_tRNS(png, info, nullptr, 0, &trns);
  }
  png_color_16 bg{};
  if (s.background) {
    const auto& c = *s.background;
    // The colour type decides here, not the number of values, since a palette index and a grey
    // level are both a single value.
    if (s.colorType == 3) bg.index = static_cast<png_byte>(c[0]);
    else if (c.size() == 1) bg.gray = c[0];
    else bg.red = c[0], bg.green = c[1], bg.blue = c[2];
    png_set_bKGD(png, info, &bg);
  }
  if (s.gamma) png_set_gAMA_fixed(png, info, 45455);
  if (!s.icc.empty())
    png_set_iCCP(png, info, "test", 0, reinterpret_cast<png_const_bytep>(s.icc.data()),
                 static_cast<png_uint_32>(s.icc.size()));
  png_text text{};
  if (!s.text.empty()) {
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("Comment");
    text.text = const_cast<char*>(s.text.c_str());
    png_set_text(png, info, &text, 1);
  }
  // Deliberately plain compression, as an editor might write it.
  png_set_compression_level(png, 6);
  png_set_filter(png, 0, PNG_FILTER_NONE);
  // Writes the chunks that go before the image data, so all the settings above have to be made by
  // now.
  png_write_info(png, info);
  std::vector<png_bytep> rows(s.height);
  const std::size_t rb = rowBytes(s);
  for (std::uint32_t y = 0; y < s.height; ++y) rows[y] = const_cast<png_bytep>(s.rows.data() + y * rb);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A hash of position and seed in unsigned arithmetic, which wraps by definition: the same
// arguments give the same value on every platform. Callers take a remainder to set the strength of
// the noise.
std::uint32_t noise(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

namespace {
// The libpng structures and both buffers belong to the caller, so they outlive a jump back to the
// setjmp here and can be released on either path.
bool referenceCore(png_structp png, png_infop info, Reader* r, Rgba16* out, std::vector<std::uint8_t>* raw) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, r, readData);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_expand_16(png);
  png_set_gray_to_rgb(png);
  // Fills in opaque alpha only where no alpha channel exists by then; png_set_expand has already
  // turned a tRNS chunk into one.
  png_set_add_alpha(png, 0xffff, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  // Must follow the transforms: the row size asked for below is that of the widened rows only
  // after this call.
  png_read_update_info(png, info);
  out->width = png_get_image_width(png, info);
  out->height = png_get_image_height(png, info);
  const std::size_t rb = png_get_rowbytes(png, info);
  // Four channels of two bytes make 8 bytes a pixel; any other size means that the widening did
  // not give 16-bit RGBA.
  if (rb != std::size_t{out->width} * 8) return false;
  raw->resize(rb * out->height);
  std::vector<png_bytep> rows(out->height);
  for (std::uint32_t y = 0; y < out->height; ++y) rows[y] = raw->data() + y * rb;
  png_read_image(png, rows.data());
  // Reads on to the end chunk, so a file cut after its pixels is refused too.
  png_read_end(png, nullptr);
  return true;
}
}  // namespace

std::optional<Rgba16> referenceDecode(std::string_view data) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet, quiet);
  png_infop info = png_create_info_struct(png);
  Reader r{data, 0};
  Rgba16 out;
  std::vector<std::uint8_t> raw;
  bool ok = referenceCore(png, info, &r, &out, &raw);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) return std::nullopt;
  out.samples.resize(raw.size() / 2);
  // libpng delivers 16-bit samples high byte first: 0x12 and 0x34 become 0x1234.
  for (std::size_t i = 0; i < out.samples.size(); ++i)
    out.samples[i] = static_cast<std::uint16_t>((raw[2 * i] << 8) | raw[2 * i + 1]);
  return out;
}

// The signature takes 8 bytes and the IHDR chunk 25, hence 33; depth and colour type follow width
// and height at offset 16. Shorter data leaves the colour type at -1. The signature itself is not
// checked.
PngHeader pngHeader(std::string_view png) {
  PngHeader h;
  if (png.size() < 33) return h;
  h.bitDepth = static_cast<unsigned char>(png[24]);
  h.colorType = static_cast<unsigned char>(png[25]);
  return h;
}

// Walks from chunk to chunk, each taking 12 bytes besides its data: IHDR at 8 with 13 bytes leads
// to the next chunk at 33. Checksums are not verified.
std::optional<std::string> pngChunk(std::string_view png, std::string_view type) {
  std::size_t pos = 8;
  const auto* p = reinterpret_cast<const unsigned char*>(png.data());
  while (pos + 12 <= png.size()) {
    std::uint32_t len = be32(p + pos);
    // The length is compared with what remains, not added to pos first, so a huge claimed length
    // ends the walk without running past the data.
    if (len > png.size() - pos - 12) break;
    if (png.substr(pos + 4, 4) == type) return std::string(png.substr(pos + 8, len));
    pos += 12 + len;
  }
  return std::nullopt;
}

// The type must have four characters, and the PNG at least 33 bytes, or the insertion throws.
std::string withChunk(std::string_view png, std::string_view type, std::string_view data) {
  std::string chunk;
  for (int k = 3; k >= 0; --k) chunk.push_back(static_cast<char>(data.size() >> (8 * k)));
  chunk.append(type).append(data);
  // A PNG checksum covers type and data but not the length, so the first four bytes are skipped.
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(chunk.data() + 4), static_cast<uInt>(chunk.size() - 4));
  for (int k = 3; k >= 0; --k) chunk.push_back(static_cast<char>(crc >> (8 * k)));
  std::string out(png);
  out.insert(33, chunk);  // the signature and IHDR come first
  return out;
}

// 132 bytes are the 128-byte ICC header and a tag count, left at zero. The space must have exactly
// four characters, or the fields written after it would land at shifted places.
std::string minimalProfile(std::string_view space) {
  std::string p(132, '\0');
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) p[at + static_cast<std::size_t>(k)] = static_cast<char>(v >> (24 - 8 * k));
  };
  put(0, 132);
  put(8, 0x02100000);
  p.replace(12, 4, "mntr");
  p.replace(16, 4, space);
  p.replace(20, 4, "XYZ ");
  p.replace(36, 4, "acsp");
  put(68, 0x0000F6D6);
  put(72, 0x00010000);
  put(76, 0x0000D32D);
  return p;
}

std::string iccpData(std::string_view profile) {
  uLongf size = compressBound(profile.size());
  std::string z(size, '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(profile.data()), profile.size());
  z.resize(size);
  // Profile name, its terminating zero and compression method 0 precede the zlib stream. The
  // explicit length keeps the two zero bytes, which would otherwise end the string.
  return std::string("icc\0\0", 5) + z;
}

std::string be32s(std::initializer_list<std::uint32_t> values) {
  std::string out;
  for (std::uint32_t v : values)
    for (int k = 3; k >= 0; --k) out.push_back(static_cast<char>(v >> (8 * k)));
  return out;
}

namespace {
// pub has to stay the first member: libjpeg knows only its address, and jpegFatal casts that back
// to the whole struct.
struct JpegError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};
// libjpeg requires that its fatal handler does not return; the standard one would end the test
// process.
void jpegFatal(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); }
// Drops warnings as well as traces, so a reader using it reports failure only for errors that
// libjpeg calls fatal.
void jpegQuiet(j_common_ptr, int) {}
}  // namespace

// At x 4, y 2, channel 1 the gradient gives (12 + 4 + 60) / 4 = 19, and noise adds 0 to 23. Sums
// above 255 wrap: 250 + 10 is stored as 4.
std::vector<std::uint8_t> photoPixels(std::uint32_t w, std::uint32_t h, int components) {
  std::vector<std::uint8_t> px;
  px.reserve(std::size_t{w} * h * static_cast<std::size_t>(components));
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      for (int c = 0; c < components; ++c)
        px.push_back(static_cast<std::uint8_t>((x * 3 + y * 2 + static_cast<std::uint32_t>(c) * 60) / 4 % 256 +
                                               noise(x, y, static_cast<std::uint32_t>(c)) % 24));
  return px;
}

PngPicture colourEdges() {
  PngPicture s;
  s.width = 128, s.height = 96, s.colorType = 2;
  const std::uint8_t red[3] = {200, 30, 60}, blue[3] = {30, 60, 200};
  for (std::uint32_t y = 0; y < 96; ++y)
    for (std::uint32_t x = 0; x < 128; ++x)
      for (std::uint32_t k = 0; k < 3; ++k)
        s.rows.push_back(static_cast<std::uint8_t>(((x / 2) % 2 ? red : blue)[k] + noise(x, y, k) % 12));
  return s;
}

// Comparing the sample counts keeps the loop inside both buffers, and the check for an empty
// picture prevents a division by zero. The failure value lies far above 255, the largest mean a
// real comparison can give.
double meanJpegError(std::string_view jpeg, const PngPicture& rgb) {
  JpegPicture back;
  if (decodeJpeg(jpeg, back).status != JpegDecodeResult::Status::Ok || back.pixels.size() != rgb.rows.size() ||
      rgb.rows.empty())
    return 1e9;
  long long error = 0;
  for (std::size_t i = 0; i < rgb.rows.size(); ++i) error += std::abs(int(back.pixels[i]) - int(rgb.rows[i]));
  return static_cast<double>(error) / static_cast<double>(rgb.rows.size());
}

std::string greyPng(std::uint32_t width, std::uint32_t height) {
  PngPicture p;
  p.width = width, p.height = height, p.colorType = 0;
  p.rows.assign(static_cast<std::size_t>(width) * height, 128);
  return writePng(p);
}

std::string translucentPhotoPng(std::uint32_t w, std::uint32_t h) {
  PngPicture pic;
  pic.width = w;
  pic.height = h;
  pic.colorType = 6;
  pic.rows = photoPixels(w, h, 4);
  return writePng(pic);
}

// The pixels must hold width times height times components bytes. ycck is meant for four
// components, whose samples are given as CMYK either way.
std::string writeJpeg(std::uint32_t w, std::uint32_t h, int components, const std::vector<std::uint8_t>& pixels,
                      int quality, const std::vector<std::pair<int, std::string>>& markers, bool ycck) {
  jpeg_compress_struct c;
  JpegError err;
  c.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = jpegFatal;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&c);
    throw std::runtime_error("writeJpeg failed");
  }
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&c);
  // Comes after jpeg_set_defaults, which picks the file's colour space from the input's and would
  // undo this choice.
  if (ycck) jpeg_set_colorspace(&c, JCS_YCCK);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  // Extra markers are allowed only between the start of compression and the first scanline.
  for (const auto& [code, payload] : markers)
    jpeg_write_marker(&c, code, reinterpret_cast<const JOCTET*>(payload.data()), static_cast<unsigned>(payload.size()));
  const std::size_t stride = std::size_t{w} * static_cast<std::size_t>(components);
  while (c.next_scanline < h) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + c.next_scanline * stride);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // libjpeg allocated the buffer and sets its final size when compression finishes, so the bytes
  // are copied after that and before the free.
  std::string out(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return out;
}

namespace {
bool inspectCore(jpeg_decompress_struct* d, JpegError* err, std::string_view data, JpegFacts* f) {
  if (setjmp(err->jump)) return false;
  jpeg_create_decompress(d);
  jpeg_mem_src(d, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
  // Markers are discarded unless saving is requested before the header is read; the limit is large
  // enough for any payload.
  jpeg_save_markers(d, JPEG_APP0 + 1, 0xFFFF);
  jpeg_save_markers(d, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(d, TRUE);
  f->components = d->num_components;
  f->colorSpace = d->jpeg_color_space;
  f->width = d->image_width;
  f->height = d->image_height;
  for (int t = 0; t < NUM_QUANT_TBLS; ++t) {
    if (!d->quant_tbl_ptrs[t]) continue;
    std::vector<unsigned> table(64);
    for (std::size_t k = 0; k < 64; ++k) table[k] = d->quant_tbl_ptrs[t]->quantval[k];  // natural order
    f->quantTables.push_back(table);
  }
  for (jpeg_saved_marker_ptr m = d->marker_list; m; m = m->next)
    f->markers.emplace_back(m->marker, std::string(reinterpret_cast<const char*>(m->data), m->data_length));
  // The pixels are decoded and thrown away so that ok also speaks for the image data, not just for
  // the headers.
  jpeg_start_decompress(d);
  std::vector<std::uint8_t> row(std::size_t{d->output_width} * static_cast<std::size_t>(d->output_components));
  while (d->output_scanline < d->output_height) {
    JSAMPROW r = row.data();
    jpeg_read_scanlines(d, &r, 1);
  }
  jpeg_finish_decompress(d);
  return true;
}
}  // namespace

// The structures live here rather than in inspectCore, so that they are destroyed after a failed
// decode as well. Facts gathered before a failure stay in the result with ok false.
JpegFacts inspectJpeg(std::string_view data) {
  JpegFacts f;
  jpeg_decompress_struct d;
  JpegError err;
  d.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = jpegFatal;
  err.pub.emit_message = jpegQuiet;
  f.ok = inspectCore(&d, &err, data, &f);
  jpeg_destroy_decompress(&d);
  return f;
}

std::string makeTempDir() {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array. Removing the
  // directory is left to the caller.
  char tmpl[] = "/tmp/trimora-images-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

// A file that cannot be opened reads as an empty string.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeAll(const std::string& path, std::string_view data) {
  std::ofstream out(path, std::ios::binary);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

}  // namespace trimora::images::testing
