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

// Where the server code that opens at lt ("<?" or "<%") ends: one past its
// closer, or text.size() when it runs to the end. PHP code ends at the
// first "?>" outside its strings and block comments (code that cannot be
// read, such as a heredoc, at the first "?>"); ASP code at the first "%>".
std::size_t serverCodeEnd(std::string_view text, std::size_t lt);

}  // namespace trimora::minify
