#pragma once
// A small lexer per code language that marks which bytes of a text are code
// and which belong to literals or comments, so that the minifiers' literal
// passes touch code only.
//
// The mask has one byte per text byte:
//   kCode    code (string delimiters count as code)
//   kString  inside a string, template or regular-expression literal
//   kComment inside a comment (its opener included)
//   kInert   not to be touched at all: store markers, tag heads, markup
//            around server code, and any block the lexer could not read

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace trimora::minify {

inline constexpr char kCode = 0;
inline constexpr char kString = 'S';
inline constexpr char kComment = 'C';
inline constexpr char kInert = 'X';

enum class Lang { JS, VBS, PHP, CSS };

// Which minifier asks: decides the language of text that names none.
enum class Role { Script, Server, Style, Any };

struct Comment {
  enum Kind { Slash, Hash, Quote, Block, Html };
  std::size_t begin;  // first byte of the opener
  std::size_t end;    // one past the last byte (a line comment ends before its CR)
  Kind kind;
};

struct Lexed {
  std::string mask;
  std::vector<Comment> comments;  // in text order
};

// Store markers: "<^7@q3", six lower-case letters, an optional Chr(6), digits.
// Returns the marker's length at pos, 0 when none starts there.
std::size_t markerLengthAt(std::string_view text, std::size_t pos);

Lexed lexCode(std::string_view text, Role role, std::string_view pageName);

// What the content of a script element is, by the type and language
// attributes of its start tag (startTag: from the tag name to its ">"):
// JavaScript without either or with a JavaScript type or "module", VBScript
// or PHP (the server's code) by name, and anything else (a client-side
// template, JSON data, another language) Other: no tool may change it.
enum class ScriptContent { JavaScript, VBScript, Php, Other };
ScriptContent scriptContent(std::string_view startTag);

// Where the server code of a text ends, asked by a scan that meets its
// openers from the start of the text to its end. PHP code ends at the
// first "?>" outside its strings, heredocs, nowdocs and block comments, ASP
// code at the first "%>". Once some PHP code of the text cannot be read (a
// string or heredoc that never closes), PHP code ends at its first "?>" for
// the rest of the text, so that a scan lexes no byte twice.
class ServerCodeEnds {
 public:
  explicit ServerCodeEnds(std::string_view text) : text_(text) {}
  // One past the closer of the code that opens at lt ("<?" or "<%"), or
  // the text's size when it runs to the end.
  std::size_t after(std::size_t lt);

 private:
  std::string_view text_;
  bool readable_ = true;
};

}  // namespace trimora::minify
