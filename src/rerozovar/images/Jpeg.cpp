/*
 * Decodes JPEG data into a JpegPicture and encodes such a picture back to JPEG data, both through
 * libjpeg. decodeJpeg and encodeJpeg set up the error manager and a state object, run decodeCore
 * or encodeCore, then destroy the libjpeg object and turn flags and return value into a result. A
 * fatal libjpeg error jumps back into the running core, so whatever must outlive it sits in the
 * caller's frame or on the heap. The remaining functions build or read the marker payloads that
 * carry colour profile and orientation, and map the quality setting to the encoder's.
 */
#include "rerozovar/images/Jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>

namespace trimora::images {

namespace {

constexpr int kIccMarker = JPEG_APP0 + 2;
constexpr int kExifMarker = JPEG_APP0 + 1;
// What begins an APP2 payload that carries a piece of a colour profile.
constexpr std::string_view kIccHeader("ICC_PROFILE\0", 12);

// libjpeg reports fatal errors through error_exit, which must not return.
struct ErrorManager {
  // Must stay the first member: the callbacks cast libjpeg's jpeg_error_mgr pointer back to the
  // whole ErrorManager.
  jpeg_error_mgr pub;
  // Set at the top of each core and valid only while that core's frame is active.
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool endsEarly = false;  // the data stopped before the picture was complete
  bool corrupt = false;    // picture data was skipped or could not be read
};

// The text is formatted before the jump and kept in the ErrorManager, where decodeJpeg finds it
// after the core has returned.
void onFatal(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings are counted; those that mean lost picture data are remembered.
// Others (such as stray bytes between markers) cost nothing of the picture.
void onMessage(j_common_ptr cinfo, int level) {
  // Negative levels are warnings; zero and above are trace messages.
  if (level >= 0) return;
  cinfo->err->num_warnings++;
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF: err->endsEarly = true; break;
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION: err->corrupt = true; break;
    default: break;
  }
}

// Replaces libjpeg's default, which prints to stderr.
void onOutput(j_common_ptr) {}

void installErrors(ErrorManager& err) {
  // Fills in the whole table of handlers, so the replacements below have to come after it.
  jpeg_std_error(&err.pub);
  err.pub.error_exit = onFatal;
  err.pub.emit_message = onMessage;
  err.pub.output_message = onOutput;
  // An empty message tells decodeJpeg that no error text was formatted.
  err.message[0] = '\0';
}

// Lives in decodeJpeg's frame, so the flags set before a jump can still be read after it.
struct DecodeState {
  JpegPicture* picture = nullptr;
  std::stop_token stop;
  bool stopped = false;
  bool tooLarge = false;
  bool incomplete = false;  // fewer scanlines came than the picture has
};

// Runs the decoder; everything changed after setjmp is reached through the
// state pointer, not through locals of this frame.
bool decodeCore(jpeg_decompress_struct* cinfo, ErrorManager* err, const unsigned char* data, std::size_t size,
                DecodeState* state) {
  // A fatal error arrives here a second time with a non-zero value. It comes before the first
  // libjpeg call because creating the decoder can already fail.
  if (setjmp(err->jump)) return false;
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  // Markers must be requested before the header is read, or they are skipped. The limit of 0xFFFF
  // is above the largest payload of 65533 bytes, so none is cut.
  jpeg_save_markers(cinfo, kIccMarker, 0xFFFF);
  jpeg_save_markers(cinfo, kExifMarker, 0xFFFF);
  jpeg_read_header(cinfo, TRUE);
  JpegPicture& p = *state->picture;
  // Tested on the header alone, before the decoder and the pixel buffer take memory for the
  // picture. The message holds just the dimensions, which decodeJpeg hands on as the error.
  if (std::uint64_t{cinfo->image_width} * cinfo->image_height > kMaxJpegPixels) {
    std::snprintf(err->message, sizeof err->message, "%u x %u pixels",
                  static_cast<unsigned>(cinfo->image_width), static_cast<unsigned>(cinfo->image_height));
    state->tooLarge = true;
    return false;
  }
  // libjpeg turns YCCK into CMYK but not into RGB, so four-colour pictures stay CMYK, and
  // sourceYcck lets encodeCore store them as they came. In the default case, a colour space that
  // libjpeg cannot turn into RGB ends in a fatal error when decompression starts.
  switch (cinfo->jpeg_color_space) {
    case JCS_CMYK:
    case JCS_YCCK:
      cinfo->out_color_space = JCS_CMYK;
      p.space = JpegPicture::Space::Cmyk;
      p.sourceYcck = cinfo->jpeg_color_space == JCS_YCCK;
      break;
    case JCS_GRAYSCALE:
      cinfo->out_color_space = JCS_GRAYSCALE;
      p.space = JpegPicture::Space::Grey;
      break;
    default:
      cinfo->out_color_space = JCS_RGB;
      p.space = JpegPicture::Space::Rgb;
      break;
  }
  p.progressive = cinfo->progressive_mode != 0;
  // Common 4:2:0 data gives 2x2 for the first component and 1x1 for the two others; encodeCore
  // sets the same factors again.
  for (int c = 0; c < cinfo->num_components && c < 4; ++c) {
    p.sampling[c][0] = cinfo->comp_info[c].h_samp_factor;
    p.sampling[c][1] = cinfo->comp_info[c].v_samp_factor;
  }
  if (cinfo->saw_JFIF_marker) {
    p.hasDensity = true;
    p.densityUnit = cinfo->density_unit;
    p.densityX = cinfo->X_density;
    p.densityY = cinfo->Y_density;
  }
  // The list is in file order, so the profile's pieces stay in their order. A payload of 14 bytes
  // or fewer is only header, number and count, and is dropped. Other data can share the EXIF
  // marker; it yields 0, so the search goes on to the first marker with a usable orientation.
  for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next) {
    std::string_view payload(reinterpret_cast<const char*>(m->data), m->data_length);
    if (m->marker == kIccMarker && payload.size() > 14 && payload.substr(0, kIccHeader.size()) == kIccHeader)
      p.iccMarkers.emplace_back(payload);
    else if (m->marker == kExifMarker && p.orientation == 0)
      p.orientation = exifOrientation(payload);
  }
  // Output size and component count are final only after this call, and the output colour space
  // has to be chosen before it.
  jpeg_start_decompress(cinfo);
  p.width = cinfo->output_width;
  p.height = cinfo->output_height;
  const std::size_t stride = std::size_t{p.width} * static_cast<std::size_t>(cinfo->output_components);
  // The stride uses libjpeg's count while encodeJpeg checks the buffer against components(), so
  // the two must agree.
  if (cinfo->output_components != p.components()) {
    std::snprintf(err->message, sizeof err->message, "unexpected colour layout");
    return false;
  }
  p.pixels.resize(stride * p.height);
  while (cinfo->output_scanline < cinfo->output_height) {
    // A stop is noticed between batches of at most 16 rows.
    if (state->stop.stop_requested()) {
      state->stopped = true;
      return false;
    }
    JSAMPROW rows[16];
    JDIMENSION want = 0;
    for (; want < 16 && cinfo->output_scanline + want < cinfo->output_height; ++want)
      rows[want] = p.pixels.data() + (cinfo->output_scanline + want) * stride;
    // Without this exit, a decoder that delivers no rows would keep the loop running forever.
    if (jpeg_read_scanlines(cinfo, rows, want) == 0) {
      state->incomplete = true;
      return false;
    }
  }
  // Reads on to the end of the image and can still raise warnings, which decodeJpeg looks at
  // afterwards.
  jpeg_finish_decompress(cinfo);
  return true;
}

// Collects the encoder's output in a string, so nothing is left to free
// when encoding is abandoned half-way.
struct StringDestination {
  // Must stay first, for the same kind of cast as in ErrorManager.
  jpeg_destination_mgr pub;
  std::string* out = nullptr;
  JOCTET buffer[1 << 16];
};

void destInit(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<StringDestination*>(cinfo->dest);
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = sizeof d->buffer;
}

// Called when the buffer is full. All of it is taken, whatever free_in_buffer says at that moment;
// returning FALSE would suspend the encoder.
boolean destEmpty(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<StringDestination*>(cinfo->dest);
  d->out->append(reinterpret_cast<const char*>(d->buffer), sizeof d->buffer);
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = sizeof d->buffer;
  return TRUE;
}

// Appends the used part of the last buffer: with 65000 of 65536 bytes still free, 536 bytes.
void destTerm(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<StringDestination*>(cinfo->dest);
  d->out->append(reinterpret_cast<const char*>(d->buffer), sizeof d->buffer - d->pub.free_in_buffer);
}

struct EncodeState {
  const JpegPicture* picture = nullptr;
  int quality = 75;
  std::stop_token stop;
  StringDestination dest;
  bool stopped = false;
};

bool encodeCore(jpeg_compress_struct* cinfo, ErrorManager* err, EncodeState* state) {
  if (setjmp(err->jump)) return false;
  const JpegPicture& p = *state->picture;
  jpeg_create_compress(cinfo);
  state->dest.pub.init_destination = destInit;
  state->dest.pub.empty_output_buffer = destEmpty;
  state->dest.pub.term_destination = destTerm;
  cinfo->dest = &state->dest.pub;
  cinfo->image_width = p.width;
  cinfo->image_height = p.height;
  cinfo->input_components = p.components();
  cinfo->in_color_space = p.space == JpegPicture::Space::Grey  ? JCS_GRAYSCALE
                          : p.space == JpegPicture::Space::Rgb ? JCS_RGB
                                                               : JCS_CMYK;
  // Needs the input colour space set above, and resets colour space, quality and sampling, so each
  // of those is adjusted only after it.
  jpeg_set_defaults(cinfo);
  if (p.space == JpegPicture::Space::Cmyk) jpeg_set_colorspace(cinfo, p.sourceYcck ? JCS_YCCK : JCS_CMYK);
  jpeg_set_quality(cinfo, state->quality, TRUE);
  // Computes Huffman tables for this very picture, which makes the data smaller at the cost of an
  // extra pass.
  cinfo->optimize_coding = TRUE;
  // Keep the source's chroma sampling when it is a layout libjpeg accepts.
  bool samplingOk = true;
  // All or nothing: one factor outside 1 to 4, such as an unset 0, leaves libjpeg's defaults for
  // every component.
  for (int c = 0; c < cinfo->num_components && c < 4; ++c)
    samplingOk = samplingOk && p.sampling[c][0] >= 1 && p.sampling[c][0] <= 4 && p.sampling[c][1] >= 1 &&
                 p.sampling[c][1] <= 4;
  if (samplingOk)
    for (int c = 0; c < cinfo->num_components && c < 4; ++c) {
      cinfo->comp_info[c].h_samp_factor = p.sampling[c][0];
      cinfo->comp_info[c].v_samp_factor = p.sampling[c][1];
    }
  // The density is stored in the JFIF header, which libjpeg does not write for CMYK or YCCK.
  if (p.hasDensity && cinfo->write_JFIF_header) {
    cinfo->density_unit = static_cast<UINT8>(p.densityUnit);
    cinfo->X_density = static_cast<UINT16>(p.densityX);
    cinfo->Y_density = static_cast<UINT16>(p.densityY);
  }
  // The scan script depends on the components and colour space, so this follows their setup.
  if (p.progressive) jpeg_simple_progression(cinfo);
  jpeg_start_compress(cinfo, TRUE);
  // Extra markers are allowed only between the start of compression and the first scanline.
  // Orientation 1 is the normal position and 0 means none was found, so neither needs a block.
  if (p.orientation > 1 && p.orientation <= 8) {
    std::string exif = orientationExif(p.orientation);
    jpeg_write_marker(cinfo, kExifMarker, reinterpret_cast<const JOCTET*>(exif.data()),
                      static_cast<unsigned>(exif.size()));
  }
  for (const std::string& icc : p.iccMarkers)
    jpeg_write_marker(cinfo, kIccMarker, reinterpret_cast<const JOCTET*>(icc.data()),
                      static_cast<unsigned>(icc.size()));
  const std::size_t stride = std::size_t{p.width} * static_cast<std::size_t>(p.components());
  while (cinfo->next_scanline < cinfo->image_height) {
    if (state->stop.stop_requested()) {
      state->stopped = true;
      return false;
    }
    JSAMPROW rows[16];
    JDIMENSION count = 0;
    for (; count < 16 && cinfo->next_scanline + count < cinfo->image_height; ++count)
      rows[count] = const_cast<JSAMPROW>(p.pixels.data() + (cinfo->next_scanline + count) * stride);
    jpeg_write_scanlines(cinfo, rows, count);
  }
  // Writes what is still pending and calls destTerm; until then the output string is incomplete.
  jpeg_finish_compress(cinfo);
  return true;
}

}  // namespace

// A minimal EXIF block that holds only the orientation.
std::string orientationExif(int orientation) {
  // The length is given because the literal contains zero bytes. The block is big-endian: a TIFF
  // header, a directory at offset 8 with one entry (tag 0x0112, type 3, count 1), then the value,
  // its padding and a zero offset for "no further directory", 32 bytes in all. exifOrientation
  // reads it back.
  std::string s("Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01", 24);
  s.push_back('\0');
  s.push_back(static_cast<char>(orientation));
  s.append("\0\0\0\0\0\0", 6);
  return s;
}

// Splits a profile into numbered pieces: 100000 bytes give two, of 65519 and 34481 bytes, marked 1
// of 2 and 2 of 2. An empty profile gives none.
std::vector<std::string> iccMarkersFor(const std::string& profile) {
  constexpr std::size_t kPerMarker = 65519;  // a marker's 65533 bytes less the header
  const std::size_t count = (profile.size() + kPerMarker - 1) / kPerMarker;
  std::vector<std::string> out;
  // Number and count are one byte each, so a profile that needs more pieces is left out whole.
  if (count > 255) return out;
  for (std::size_t i = 0; i < count; ++i) {
    std::string m(kIccHeader);
    m.push_back(static_cast<char>(i + 1));
    m.push_back(static_cast<char>(count));
    m.append(profile, i * kPerMarker, kPerMarker);
    out.push_back(std::move(m));
  }
  return out;
}

// Returns 1 to 8, or 0 when there is no usable orientation. The minimum of 14 bytes covers the
// "Exif" prefix and the 8-byte TIFF header, so the fixed reads below stay inside the data.
int exifOrientation(std::string_view s) {
  if (s.size() < 14 || s.substr(0, 6) != std::string_view("Exif\0\0", 6)) return 0;
  std::string_view t = s.substr(6);
  bool little;
  if (t.substr(0, 2) == "II")
    little = true;
  else if (t.substr(0, 2) == "MM")
    little = false;
  else
    return 0;
  // Does not check bounds; each caller has to make sure the bytes exist.
  auto u16 = [&](std::size_t at) -> unsigned {
    auto b0 = static_cast<unsigned char>(t[at]), b1 = static_cast<unsigned char>(t[at + 1]);
    return little ? (b0 | (b1 << 8)) : ((b0 << 8) | b1);
  };
  auto u32 = [&](std::size_t at) -> std::uint32_t {
    return little ? (u16(at) | (std::uint32_t{u16(at + 2)} << 16)) : ((std::uint32_t{u16(at)} << 16) | u16(at + 2));
  };
  if (u16(2) != 42) return 0;
  std::uint32_t ifd = u32(4);
  // Comparing first and then subtracting keeps a huge offset from wrapping around.
  if (ifd > t.size() || t.size() - ifd < 2) return 0;
  unsigned entries = u16(ifd);
  for (unsigned i = 0; i < entries; ++i) {
    std::size_t at = ifd + 2 + std::size_t{i} * 12;
    if (at + 12 > t.size()) return 0;
    // A 16-bit value fills the first two bytes of the entry's value field in either byte order,
    // hence the read at offset 8.
    if (u16(at) == 0x0112 && u16(at + 2) == 3) {
      unsigned v = u16(at + 8);
      return v >= 1 && v <= 8 ? static_cast<int>(v) : 0;
    }
  }
  return 0;
}

// Settings from 2 to 99 go down by one and the rest are clamped to 1 to 100: 75 gives 74, 1 stays
// 1, 0 gives 1, 100 stays 100.
int jpegEncoderQuality(long long setting) {
  if (setting > 1 && setting < 100) return static_cast<int>(setting - 1);
  if (setting < 1) return 1;
  if (setting > 100) return 100;
  return static_cast<int>(setting);
}

JpegDecodeResult decodeJpeg(std::string_view data, JpegPicture& picture, std::stop_token stop) {
  JpegDecodeResult result;
  if (data.size() < 3 || static_cast<unsigned char>(data[0]) != 0xFF || static_cast<unsigned char>(data[1]) != 0xD8) {
    result.error = "not JPEG data";
    return result;
  }
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  installErrors(err);
  cinfo.err = &err.pub;
  DecodeState state;
  state.picture = &picture;
  state.stop = stop;
  bool ok = decodeCore(&cinfo, &err, reinterpret_cast<const unsigned char*>(data.data()), data.size(), &state);
  result.warnings = static_cast<int>(err.pub.num_warnings);
  // Runs on every path, as the decoder's memory is released only here.
  jpeg_destroy_decompress(&cinfo);
  // The order matters: a stop and an oversized picture also make the core return false, so they
  // are asked first. Missing rows are kept out of the fatal branch so that they count as damage.
  if (state.stopped) {
    result.status = JpegDecodeResult::Status::Stopped;
  } else if (state.tooLarge) {
    result.status = JpegDecodeResult::Status::TooLarge;
    result.error = err.message;
  } else if (!ok && !state.incomplete) {
    result.error = err.message[0] ? err.message : "damaged JPEG data";
  } else if (err.endsEarly || err.corrupt || state.incomplete) {
    // What was decoded is partly made up by the decoder.
    result.status = JpegDecodeResult::Status::Damaged;
    result.error = err.endsEarly ? "the JPEG data ends early" : "the JPEG data is damaged";
  } else {
    result.status = JpegDecodeResult::Status::Ok;
  }
  // Only the pixels are dropped; other fields already filled in stay set.
  if (result.status != JpegDecodeResult::Status::Ok) picture.pixels.clear();
  return result;
}

// Returns an empty string for a mismatched picture, an error or a stop; a caller tells a stop
// apart by asking its own token. The size check matters because the rows are handed over as
// pointers into the pixels.
std::string encodeJpeg(const JpegPicture& picture, int quality, std::stop_token stop) {
  if (picture.width == 0 || picture.height == 0 ||
      picture.pixels.size() != std::size_t{picture.width} * picture.height * static_cast<std::size_t>(picture.components()))
    return {};
  jpeg_compress_struct cinfo;
  ErrorManager err;
  installErrors(err);
  cinfo.err = &err.pub;
  std::string out;
  // On the heap because it contains the 64 KiB output buffer.
  auto state = std::make_unique<EncodeState>();
  state->dest.out = &out;
  state->picture = &picture;
  state->quality = quality < 1 ? 1 : quality > 100 ? 100 : quality;
  state->stop = stop;
  bool ok = encodeCore(&cinfo, &err, state.get());
  jpeg_destroy_compress(&cinfo);
  // Drops the partial data that was collected before a failure or stop.
  if (!ok) out.clear();
  return out;
}

}  // namespace trimora::images
