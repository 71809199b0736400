#pragma once
// What the markup steps of one page share while they change its text: the
// buffer a step writes its new text into, and the markup scan of the text
// as it stands, kept from step to step.
//
// The kept scan can never be stale: scan() hands it out only for exactly
// the bytes and options it was made (or moved along) for, compared byte
// for byte, so text changed anywhere else (by another step, a tool, a
// test) simply costs a new scan. A step that changes the text through
// Rewrite and commit() may move the scan along with its edits instead of
// having it made again, where the edits keep the text lexed as before (see
// MarkupScan::applyEdits).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "rerozovar/steps/MarkupScan.h"

namespace trimora::markup {

class TextWork {
 public:
  // The scan of `text` with `options`.
  const MarkupScan& scan(std::string_view text, const ScanOptions& options);
  // A scan of `text` with `options` is kept: scan() costs no lexing.
  bool has(std::string_view text, const ScanOptions& options) const {
    return kept(text, withClasses(options));
  }

  // The buffer for a step's new text, emptied (its room kept from the last
  // step), and the list of the edits that make it of the old text.
  std::string& buffer();
  std::vector<TextEdit>& edits() { return edits_; }
  // What a step that moves the scan took out with its edits: the tags (by
  // their "<") and the raw spans that lost their quotes (by their first
  // byte), in the old text's positions, ascending (see MarkupScan::forget).
  std::vector<std::size_t>& goneTags() { return goneTags_; }
  std::vector<std::size_t>& goneRaw() { return goneRaw_; }

  // `text` takes the buffer's bytes (the buffer gets the old ones). With
  // `movesScan` a scan kept for the old text is moved along by edits();
  // otherwise it stays what it is, the scan of the old bytes.
  void commit(std::string& text, bool movesScan);

  // For tests: every kept scan handed out is first compared with a new
  // scan of the same text; a difference throws std::logic_error.
  bool checkKeptScans = false;

  // The classes whose elements keep their white space on this page
  // (sorted): every scan handed out keeps those elements whole.
  std::vector<std::string> keepSpaceClasses;
  // The page's scripts take its markup over as it stands: every scan
  // handed out keeps all of it.
  bool hydrated = false;

 private:
  bool kept(std::string_view text, const ScanOptions& options) const;
  // `options` with what this page's markup keeps (its keepSpaceClasses,
  // unless they name their own; all of it when hydrated).
  ScanOptions withClasses(const ScanOptions& options) const {
    ScanOptions o = options;
    if (!o.keepSpaceClasses && !keepSpaceClasses.empty()) o.keepSpaceClasses = &keepSpaceClasses;
    o.hydrated = o.hydrated || hydrated;
    return o;
  }

  MarkupScan scan_;
  bool haveScan_ = false;
  ScanOptions options_;
  std::string scanned_;  // the bytes scan_ is the scan of
  std::string buffer_;
  std::vector<TextEdit> edits_;
  std::vector<std::size_t> goneTags_;
  std::vector<std::size_t> goneRaw_;
};

// How far before a tag taken out a "<" of text may stand and still read
// what now follows it: the lexer looks up to five bytes past a "<" (the
// block marker's "<^7@q3"); a few more to spare.
inline constexpr std::size_t kLexerLookBack = 8;

// A step's new text, written left to right while the step walks the old
// one: pieces of the old text, each kept, dropped or replaced in turn.
// Nothing is written before the first change, so a step that changes
// nothing copies nothing. The edits are listed as MarkupScan::applyEdits
// takes them.
class Rewrite {
 public:
  Rewrite(std::string_view old, TextWork& work) : old_(old), work_(work) {
    work.edits().clear();
    work.goneTags().clear();
    work.goneRaw().clear();
  }

  // The old bytes from where the last change ended up to `pos` stay; the
  // `n` bytes at `pos` become `with` (positions of the old text, ascending).
  void replace(std::size_t pos, std::size_t n, std::string_view with);
  void erase(std::size_t pos, std::size_t n) { replace(pos, n, {}); }
  bool changed() const { return started_; }
  // Takes the tag out of the text; true when the scan can forget it and
  // follow (see MarkupScan::forget), false when the text around it may
  // lex otherwise without it: a "<" of text (in no tag and no raw span)
  // stands close enough before it to read what now follows.
  bool eraseTag(const Tag& tag, const MarkupScan& scan);

  // The rest of the old text stays; `text` (the old text) takes the new
  // one when anything changed. True when it did.
  bool finish(std::string& text, bool movesScan);

 private:
  std::string_view old_;
  TextWork& work_;
  std::string* out_ = nullptr;
  // A "<" of text among the bytes of the new text just before the old byte
  // at `pos`, or bytes there that no old byte stands for.
  bool textLtBefore(std::size_t pos, const MarkupScan& scan) const;
  void put(std::size_t pos, std::size_t n, std::string_view with);

  std::size_t copied_ = 0;
  bool started_ = false;
  std::vector<Span> goneTags_;  // what eraseTag took out, in order: adjacent tags make one span
  std::size_t changedTo_ = std::string::npos;  // end of the last other change
};

// The in-place form of a step run on a copy of `text` with a TextWork of
// its own: the step's form for a text alone.
template <class Step>
std::string onCopy(std::string_view text, Step step) {
  std::string s(text);
  TextWork work;
  step(s, work);
  return s;
}

// Every non-overlapping occurrence of `find` outside raw spans, left to
// right, becomes `repl`: replaceOutsideRaw on the text in place. True when
// anything changed; `movesScan` as for TextWork::commit.
bool replaceOutsideRawIn(std::string& text, std::string_view find, std::string_view repl,
                         const ScanOptions& options, TextWork& work, bool movesScan);

}  // namespace trimora::markup
