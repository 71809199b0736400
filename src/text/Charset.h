#pragma once
// Character sets of pages, converted with iconv.
//
// Page text is bytes everywhere else; this is the one place where bytes
// become readable text (UTF-8) and back. The set a page is read in is
// decided per file, from the file alone: its own declaration when it names
// a set iconv knows and the bytes fit it, else UTF-8 when the bytes are
// valid UTF-8, else windows-1252. An edited page is saved in the set it was
// read in, unless the edit changed its declaration to another known set.

#include <optional>
#include <string>
#include <string_view>

namespace trimora::text {

bool isValidUtf8(std::string_view bytes);

// "UTF-8" or "UTF8", letter case ignored.
bool isUtf8Name(std::string_view name);

// True when iconv converts between the named set and UTF-8. Names are IANA
// charset names ("UTF-8", "ISO-8859-1", "windows-1252", "macintosh"...),
// letter case ignored; a name that is not a plain charset name (holding
// "/", blanks or other marks) is never passed on.
bool isKnownCharset(std::string_view name);

// Bytes in charset to UTF-8; nothing when the set is unknown or the bytes
// do not fit it.
std::optional<std::string> decode(std::string_view bytes, std::string_view charset);
// UTF-8 to charset; nothing when the set is unknown, the text is not valid
// UTF-8 or a character has no form in the set.
std::optional<std::string> encode(std::string_view utf8, std::string_view charset);

// The set a page declares: the value of the first "charset=" (a meta tag,
// quoted or not), else the encoding of an XML declaration at the start.
// "" when there is none. The name is returned as written.
std::string declaredCharset(std::string_view page);

// The set of a page whose bytes cannot be read as ASCII text with other
// bytes mixed in: UTF-16 and UTF-32 (by their byte-order marks) and the
// 7-bit sets that switch into two-byte characters by escapes (ISO-2022-JP,
// -KR, -CN), in which the bytes of "<", ">", quotes, blanks and tabs are
// also halves of other characters. "" for every other page, also for UTF-8
// with a byte-order mark. Linear in the page's length.
std::string escapedOrWideCharset(std::string_view bytes);
// Why a file's bytes are plainly not text, whatever its name says: "a PNG
// image" (a JPEG, GIF or WebP image) by the signature it begins with, or
// "it holds NUL bytes" within its first 8000 bytes, where no text has one;
// "" for every other file, a page in UTF-16 or UTF-32 with its byte-order
// mark included.
std::string notTextBecause(std::string_view bytes);
// The UTF-8 text of a page in one of those sets; nothing for every other
// page and for one whose bytes do not fit its set.
std::optional<std::string> escapedOrWideAsUtf8(std::string_view bytes);
// UTF-16 or UTF-32 of either byte order: a set a page in it is read by its
// byte-order mark.
bool readByByteOrderMark(std::string_view charset);

struct DecodedPage {
  std::string text;      // UTF-8
  std::string charset;   // the set it was read in, as an IANA name
  std::string declared;  // what the page declared ("" for nothing)
};

// The per-file decision: the declared set when known and the bytes fit,
// else "UTF-8" when valid, else "windows-1252" (where its five unassigned
// bytes are taken as the control characters of the same number, so every
// file can be shown).
DecodedPage decodePage(std::string_view bytes);

// Bytes of a page read in charset (the set decodePage chose for it) to
// UTF-8, the unassigned bytes of windows-1252 included; nothing when the
// set is unknown or the bytes do not fit it.
std::optional<std::string> decodeAsRead(std::string_view bytes, std::string_view charset);

// The inverse of decodePage for a page read in charset: UTF-8 to charset,
// the unassigned bytes of windows-1252 included. Without bytes, unfitAt is
// the offset in utf8 of the first character the set cannot hold (npos when
// the set itself is unknown).
struct EncodedPage {
  std::optional<std::string> bytes;
  std::size_t unfitAt = std::string_view::npos;
};
EncodedPage encodePage(std::string_view utf8, std::string_view charset);

// The set an edited page is saved in: the set it was read in, unless its
// declaration now names another known set than it did when it was read
// (declaredWhenRead), which the user then chose.
std::string charsetForSaving(std::string_view utf8Text, std::string_view charsetReadWith,
                             std::string_view declaredWhenRead = {});

}  // namespace trimora::text
