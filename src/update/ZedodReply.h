#pragma once
// The version page of the update server and what it says about this
// program. The page is HTML in which each product is described by one tag
// whose blank-separated words X-ZEDOD-OBJECT=, X-ZEDOD-AUTHOR=,
// X-ZEDOD-VERSION=, X-ZEDOD-LINK= and X-ZEDOD-CHANGED= name the product,
// its maker, its newest version (a VersionCode), its download page and
// what changed ("+" for a blank, entity references in the changes).

#include <string>
#include <string_view>

namespace trimora::update {

// What the program asks for.
inline constexpr std::string_view kZedodPath = "/zedod.htm";
inline constexpr std::string_view kZedodObject = "Trimora OSX";
inline constexpr std::string_view kZedodAuthor = "Velmark Software";

struct ZedodEntry {
  std::string object, author, version, link, changes;
};

struct ParsedReply {
  enum class Kind {
    Unbalanced,  // the scanned page holds more "<" than ">" or the other way round
    NoEntry,     // no entry for the object and author, or its version is empty
    Entry,       // `entry` is the last entry for the object and author
  };
  Kind kind = Kind::NoEntry;
  ZedodEntry entry;
};

// Reads the body of the reply. Only the part before its first empty line
// (CR LF CR LF) is scanned; object and author match without letter case.
ParsedReply parseReply(std::string_view body, std::string_view object = kZedodObject,
                       std::string_view author = kZedodAuthor);

// Cleans an attribute value: "+" becomes a blank, double quotes go; with
// `entities` also the references &#N; (1 to 127), &gt; &lt; &br; (a line
// break, LF) &amp; &semi; &plus; &quot; are decoded, any other reference
// becomes "?".
std::string decodeString(std::string_view value, bool entities);

// The display form of a VersionCode: major.minor.bug-fix, and for a
// development, alpha or beta version "d", "a" or "b" with the pre-release
// number: "00514.008002" -> "5.14.0b2".
std::string convertVersion(std::string_view code);

// True when the server's code is greater than the program's own, both read
// as decimal numbers from their start (text without a number reads as 0).
bool isNewer(std::string_view ownCode, std::string_view serverCode);

}  // namespace trimora::update
