#include "text/Charset.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

#include "text/Text.h"

namespace trimora::text {
namespace {

// Only plain names reach iconv: a suffix such as "//IGNORE" in a page would
// otherwise change how the conversion treats the page's bytes.
bool isPlainName(std::string_view name) {
  if (name.empty() || name.size() > 40) return false;
  for (unsigned char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
          c == '-' || c == '_' || c == '.' || c == ':' || c == '+'))
      return false;
  return true;
}

// Opening and closing a converter loads and unloads the module of its set,
// through the system's dynamic loader; pages are read on several threads at
// once, and the loader's own locking is out of the thread checker's sight,
// so the converters are opened and closed one at a time.
std::mutex converterModules;

// The labels a page may declare and the set a browser reads it in: the
// legacy names stand for the wider sets that took their place (a page
// declared "shift_jis" or "iso-8859-1" is read as its Windows form, one
// declared "gb2312" as GBK), and that is the set it is read and written in.
struct Label {
  std::string_view label, encoding;
};
constexpr Label kLabels[] = {
    {"unicode-1-1-utf-8", "UTF-8"}, {"unicode11utf8", "UTF-8"}, {"unicode20utf8", "UTF-8"},
    {"x-unicode20utf8", "UTF-8"},
    {"iso-8859-1", "windows-1252"}, {"iso8859-1", "windows-1252"}, {"iso88591", "windows-1252"},
    {"iso_8859-1", "windows-1252"}, {"iso_8859-1:1987", "windows-1252"}, {"latin1", "windows-1252"},
    {"l1", "windows-1252"}, {"cp819", "windows-1252"}, {"ibm819", "windows-1252"},
    {"csisolatin1", "windows-1252"}, {"iso-ir-100", "windows-1252"}, {"us-ascii", "windows-1252"},
    {"ascii", "windows-1252"}, {"ansi_x3.4-1968", "windows-1252"}, {"cp1252", "windows-1252"},
    {"x-cp1252", "windows-1252"},
    {"iso-8859-9", "windows-1254"}, {"iso8859-9", "windows-1254"}, {"iso88599", "windows-1254"},
    {"iso_8859-9", "windows-1254"}, {"iso_8859-9:1989", "windows-1254"}, {"latin5", "windows-1254"},
    {"l5", "windows-1254"}, {"csisolatin5", "windows-1254"}, {"iso-ir-148", "windows-1254"},
    {"cp1254", "windows-1254"}, {"x-cp1254", "windows-1254"},
    {"iso-8859-11", "windows-874"}, {"iso8859-11", "windows-874"}, {"iso885911", "windows-874"},
    {"tis-620", "windows-874"}, {"dos-874", "windows-874"},
    {"iso-8859-8-i", "ISO-8859-8"}, {"csiso88598i", "ISO-8859-8"}, {"logical", "ISO-8859-8"},
    {"shift_jis", "Shift_JIS"}, {"shift-jis", "Shift_JIS"}, {"sjis", "Shift_JIS"},
    {"x-sjis", "Shift_JIS"}, {"ms_kanji", "Shift_JIS"}, {"ms932", "Shift_JIS"},
    {"csshiftjis", "Shift_JIS"}, {"windows-31j", "Shift_JIS"},
    {"gb2312", "GBK"}, {"gb_2312", "GBK"}, {"gb_2312-80", "GBK"}, {"csgb2312", "GBK"},
    {"csiso58gb231280", "GBK"}, {"iso-ir-58", "GBK"}, {"chinese", "GBK"}, {"x-gbk", "GBK"},
    {"gbk", "GBK"}, {"cp936", "GBK"}, {"windows-936", "GBK"},
    {"euc-kr", "EUC-KR"}, {"cseuckr", "EUC-KR"}, {"ks_c_5601-1987", "EUC-KR"},
    {"ks_c_5601-1989", "EUC-KR"}, {"ksc5601", "EUC-KR"}, {"ksc_5601", "EUC-KR"},
    {"csksc56011987", "EUC-KR"}, {"iso-ir-149", "EUC-KR"}, {"korean", "EUC-KR"},
    {"windows-949", "EUC-KR"},
    {"big5", "Big5"}, {"big5-hkscs", "Big5"}, {"cn-big5", "Big5"}, {"csbig5", "Big5"},
    {"x-x-big5", "Big5"},
    {"x-mac-roman", "macintosh"}, {"macroman", "macintosh"}, {"mac", "macintosh"},
    {"csmacintosh", "macintosh"},
};

// The encoding a label stands for; the label itself when it is none of those.
std::string_view encodingOf(std::string_view label) {
  for (const Label& l : kLabels)
    if (equalsCI(label, l.label)) return l.encoding;
  return label;
}

bool isWindows1252(std::string_view label) { return equalsCI(encodingOf(label), "windows-1252"); }

// The name iconv knows the set by. Big5 in its Hong Kong form, as browsers
// read it, where this system's iconv has that form.
std::string iconvName(std::string_view name) {
  const std::string_view encoding = encodingOf(name);
  if (equalsCI(encoding, "Shift_JIS")) return "CP932";
  if (equalsCI(encoding, "GBK")) return "GB18030";
  if (equalsCI(encoding, "EUC-KR")) return "CP949";
  if (equalsCI(encoding, "windows-874")) return "CP874";
  if (equalsCI(encoding, "Big5")) {
    static const bool hongKong = [] {
      std::lock_guard lock(converterModules);
      const iconv_t cd = iconv_open("UTF-8", "BIG5-HKSCS");
      if (cd == reinterpret_cast<iconv_t>(-1)) return false;
      iconv_close(cd);
      return true;
    }();
    return hongKong ? "BIG5-HKSCS" : "BIG5";
  }
  return std::string(encoding);
}


class Converter {
 public:
  Converter(const std::string& to, const std::string& from) {
    std::lock_guard lock(converterModules);
    cd_ = iconv_open(to.c_str(), from.c_str());
  }
  ~Converter() {
    std::lock_guard lock(converterModules);
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The whole input converted; where the input does not fit, `unfit` gets
  // the rest of the input and may append a replacement and return how many
  // bytes it took (at least one), or give up (0). failedAt, when given, gets
  // the offset where the conversion gave up.
  template <typename Unfit>
  std::optional<std::string> run(std::string_view in, Unfit unfit, std::size_t* failedAt = nullptr) {
    std::string out;
    out.reserve(in.size() + in.size() / 2 + 16);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buffer[16384];
    while (srcLeft) {
      char* dst = buffer;
      std::size_t dstLeft = sizeof buffer;
      const std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
      if ((errno == EILSEQ || errno == EINVAL) && srcLeft) {
        const std::size_t taken = unfit(std::string_view(src, srcLeft), out);
        if (taken > 0 && taken <= srcLeft) {
          src += taken;
          srcLeft -= taken;
          continue;
        }
      }
      if (failedAt) *failedAt = in.size() - srcLeft;
      return std::nullopt;
    }
    // The closing shift sequence of a stateful set.
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    if (iconv(cd_, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1))
      return std::nullopt;
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
    return out;
  }

 private:
  iconv_t cd_;
};

std::optional<std::string> convert(std::string_view in, const std::string& to,
                                   const std::string& from) {
  Converter c(to, from);
  if (!c.ok()) return std::nullopt;
  return c.run(in, [](std::string_view, std::string&) { return std::size_t{0}; });
}

}  // namespace

bool isValidUtf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c == 0xE0) len = 3, lo = 0xA0;
    else if (c == 0xED) len = 3, hi = 0x9F;  // no surrogates
    else if (c >= 0xE1 && c <= 0xEF) len = 3;
    else if (c == 0xF0) len = 4, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) len = 4;
    else if (c == 0xF4) len = 4, hi = 0x8F;
    else return false;
    if (i + len > n || p[i + 1] < lo || p[i + 1] > hi) return false;
    for (std::size_t k = 2; k < len; ++k)
      if ((p[i + k] & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

bool isUtf8Name(std::string_view name) {
  return equalsCI(name, "UTF8") || equalsCI(encodingOf(name), "UTF-8");
}

bool isKnownCharset(std::string_view name) {
  if (!isPlainName(name)) return false;
  if (isUtf8Name(name)) return true;
  const std::string n = iconvName(name);
  return Converter("UTF-8", n).ok() && Converter(n, "UTF-8").ok();
}

std::optional<std::string> decode(std::string_view bytes, std::string_view charset) {
  if (!isKnownCharset(charset)) return std::nullopt;
  if (isUtf8Name(charset)) {
    if (!isValidUtf8(bytes)) return std::nullopt;
    return std::string(bytes);
  }
  // Every byte has a reading in windows-1252, as a browser reads it.
  if (isWindows1252(charset)) return decodeAsRead(bytes, "windows-1252");
  return convert(bytes, "UTF-8", iconvName(charset));
}

std::optional<std::string> encode(std::string_view utf8, std::string_view charset) {
  if (!isKnownCharset(charset) || !isValidUtf8(utf8)) return std::nullopt;
  if (isUtf8Name(charset)) return std::string(utf8);
  return convert(utf8, iconvName(charset), "UTF-8");
}

std::string declaredCharset(std::string_view page) {
  // An XML declaration stands at the very start (after a byte-order mark).
  std::string_view head = page.substr(0, 512);
  if (head.starts_with(kUtf8ByteOrderMark)) head.remove_prefix(kUtf8ByteOrderMark.size());
  head = ltrim(head);
  if (startsWithCI(head, "<?xml")) {
    const std::size_t end = head.find("?>");
    const std::string_view decl = head.substr(0, end);
    const std::size_t at = find(decl, "encoding");
    if (at != npos) {
      std::size_t i = at + 8;
      while (i < decl.size() && (decl[i] == ' ' || decl[i] == '=')) ++i;
      if (i < decl.size() && (decl[i] == '"' || decl[i] == '\'')) {
        const char quote = decl[i];
        const std::size_t close = decl.find(quote, i + 1);
        if (close != npos && close > i + 1) return std::string(decl.substr(i + 1, close - i - 1));
      }
    }
  }
  // The first "charset=" with a value: charset=name, "name" or 'name'.
  for (std::size_t at = find(page, "charset="); at != npos; at = find(page, "charset=", at + 1)) {
    std::size_t i = at + 8;
    if (i < page.size() && (page[i] == '"' || page[i] == '\'')) ++i;
    std::size_t j = i;
    while (j < page.size() && isPlainName(page.substr(j, 1))) ++j;
    if (j > i) return std::string(page.substr(i, j - i));
  }
  return {};
}

std::string escapedOrWideCharset(std::string_view bytes) {
  if (bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4))) return "UTF-32LE";
  if (bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4))) return "UTF-32BE";
  if (bytes.starts_with("\xFF\xFE")) return "UTF-16LE";
  if (bytes.starts_with("\xFE\xFF")) return "UTF-16BE";
  // A shift into a two-byte set: ESC "$" (the sets are 7-bit throughout).
  const std::size_t esc = bytes.find("\x1B$");
  if (esc == npos) return {};
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return {};
  const std::string declared = declaredCharset(bytes);
  if (startsWithCI(declared, "ISO-2022-") && isKnownCharset(declared)) return declared;
  const std::string_view shift = bytes.substr(esc, 4);
  if (shift == "\x1B$)C") return "ISO-2022-KR";
  if (shift == "\x1B$)A" || shift == "\x1B$)G" || shift == "\x1B$*H") return "ISO-2022-CN";
  return "ISO-2022-JP-2";
}

std::string notTextBecause(std::string_view bytes) {
  static constexpr struct {
    std::string_view signature, what;
  } kImages[] = {{"\x89PNG\r\n\x1A\n", "a PNG image"},
                 {"\xFF\xD8\xFF", "a JPEG image"},
                 {"GIF87a", "a GIF image"},
                 {"GIF89a", "a GIF image"}};
  for (const auto& image : kImages)
    if (bytes.starts_with(image.signature)) return std::string(image.what);
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP")
    return "a WebP image";
  const std::string_view head = bytes.substr(0, 8000);
  if (head.find('\0') == npos || readByByteOrderMark(escapedOrWideCharset(bytes))) return {};
  return "it holds NUL bytes";
}

std::optional<std::string> escapedOrWideAsUtf8(std::string_view bytes) {
  const std::string set = escapedOrWideCharset(bytes);
  if (set.empty()) return std::nullopt;
  return decode(bytes, set);
}

bool readByByteOrderMark(std::string_view charset) {
  for (std::string_view set : {"UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE"})
    if (equalsCI(charset, set)) return true;
  return false;
}

DecodedPage decodePage(std::string_view bytes) {
  // A byte-order mark of UTF-16 or UTF-32 says what the page is, as it
  // does to a browser: none of its bytes can be read as text of another
  // set. Its mark stays at the start of the text, so the page is written
  // back with it.
  if (const std::string wide = escapedOrWideCharset(bytes); readByByteOrderMark(wide))
    if (auto text = decode(bytes, wide)) {
      std::string declared = declaredCharset(*text);
      return {std::move(*text), wide, std::move(declared)};
    }
  const std::string declared = declaredCharset(bytes);
  if (!declared.empty())
    if (auto text = decode(bytes, declared)) return {std::move(*text), declared, declared};
  if (isValidUtf8(bytes)) return {std::string(bytes), "UTF-8", declared};
  std::optional<std::string> text = decodeAsRead(bytes, "windows-1252");
  return {text ? std::move(*text) : std::string(), "windows-1252", declared};
}

std::optional<std::string> decodeAsRead(std::string_view bytes, std::string_view charset) {
  if (!isWindows1252(charset)) return decode(bytes, charset);
  Converter c("UTF-8", "WINDOWS-1252");
  if (!c.ok()) return std::nullopt;
  return c.run(bytes, [](std::string_view rest, std::string& out) {
    const auto b = static_cast<unsigned char>(rest[0]);
    out += static_cast<char>(0xC0 | (b >> 6));
    out += static_cast<char>(0x80 | (b & 0x3F));
    return std::size_t{1};
  });
}

EncodedPage encodePage(std::string_view utf8, std::string_view charset) {
  EncodedPage page;
  if (!isKnownCharset(charset)) return page;
  if (!isValidUtf8(utf8)) {
    page.unfitAt = 0;
    return page;
  }
  if (isUtf8Name(charset)) {
    page.bytes = std::string(utf8);
    return page;
  }
  Converter c(iconvName(charset), "UTF-8");
  if (!c.ok()) return page;
  const bool cp1252 = isWindows1252(charset);
  std::size_t failedAt = npos;
  page.bytes = c.run(
      utf8,
      [cp1252](std::string_view rest, std::string& out) {
        // The five bytes windows-1252 leaves unassigned, read as the
        // control characters of the same number, go back as those bytes.
        if (cp1252 && rest.size() >= 2 && static_cast<unsigned char>(rest[0]) == 0xC2) {
          const auto b = static_cast<unsigned char>(rest[1]);
          if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
            out += static_cast<char>(b);
            return std::size_t{2};
          }
        }
        return std::size_t{0};
      },
      &failedAt);
  if (!page.bytes) page.unfitAt = failedAt;
  return page;
}

std::string charsetForSaving(std::string_view utf8Text, std::string_view charsetReadWith,
                             std::string_view declaredWhenRead) {
  const std::string declared = declaredCharset(utf8Text);
  if (!declared.empty() && !equalsCI(declared, declaredWhenRead) && isKnownCharset(declared))
    return declared;
  return std::string(charsetReadWith);
}

}  // namespace trimora::text
