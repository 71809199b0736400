/*
 * Carries one page's text through a chain of markup steps while reusing a single scan of it. A
 * step gets the scan from TextWork and walks the old text with a Rewrite, which writes the new
 * text into the shared buffer and lists the edits. finish() adds the unchanged tail and calls
 * commit(), which can shift the kept scan by those edits before text and buffer trade places.
 * Changes must come in ascending old positions, and a TextWork serves one Rewrite at a time,
 * because constructing another clears the shared lists.
 */
#include "rerozovar/steps/TextWork.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "rerozovar/BlockProtection.h"
#include "text/Text.h"

namespace trimora::markup {

namespace {

bool sameOptions(const ScanOptions& a, const ScanOptions& b) {
  return a.inlineCode == b.inlineCode && a.wholeCode == b.wholeCode &&
         a.rawComments == b.rawComments && a.hydrated == b.hydrated &&
         a.styles == b.styles;
}

bool sameScan(const MarkupScan& a, const MarkupScan& b, std::size_t size) {
  const auto& ra = a.raw();
  const auto& rb = b.raw();
  if (ra.size() != rb.size()) return false;
  for (std::size_t k = 0; k < ra.size(); ++k)
    if (ra[k].begin != rb[k].begin || ra[k].end != rb[k].end) return false;
  const auto& ta = a.tags();
  const auto& tb = b.tags();
  if (ta.size() != tb.size()) return false;
  for (std::size_t k = 0; k < ta.size(); ++k) {
    const Tag& x = ta[k];
    const Tag& y = tb[k];
    if (x.begin != y.begin || x.end != y.end || x.name != y.name || x.isEnd != y.isEnd ||
        x.isMarker != y.isMarker || x.boundary != y.boundary || x.reopens != y.reopens)
      return false;
  }
  // The position just past the last byte is compared too, hence <=.
  for (std::size_t p = 0; p <= size; ++p)
    if (a.inHead(p) != b.inHead(p)) return false;
  return true;
}

}  // namespace

bool TextWork::kept(std::string_view text, const ScanOptions& options) const {
  // Without haveScan_, an empty text with default options would match the empty scanned_ before
  // anything was scanned.
  return haveScan_ && sameOptions(options, options_) && text.size() == scanned_.size() &&
         std::memcmp(text.data(), scanned_.data(), text.size()) == 0;
}

const MarkupScan& TextWork::scan(std::string_view text, const ScanOptions& asked) {
  const ScanOptions options = withStyles(asked);
  if (kept(text, options)) {
    if (checkKeptScans && !sameScan(scan_, MarkupScan(text, options), text.size()))
      throw std::logic_error("a kept markup scan differs from a new scan of its text");
    return scan_;
  }
  // Into the storage of the last scan: no new room for a page like the last.
  // A page has a tag in about every 25 bytes (a "<" in about every 23 of
  // large documentation pages) and a quoted value in about every 60.
  if (!haveScan_) scan_.reserve(text.size() / 20, text.size() / 48);
  scan_.rebuild(text, options);
  haveScan_ = true;
  options_ = options;
  scanned_.assign(text);
  return scan_;
}

std::string& TextWork::buffer() {
  buffer_.clear();
  return buffer_;
}

void TextWork::commit(std::string& text, bool movesScan) {
  // A change right after PHP code can bring a line end up to its closing,
  // or part them: which line end the code takes is then read anew.
  const bool follow = movesScan && kept(text, options_) &&
                      std::none_of(edits_.begin(), edits_.end(), [&](const TextEdit& e) {
                        return closesPhpCodeAt(text, e.pos);
                      });
  if (follow) {
    // The gone lists hold positions of the old text, so forget() has to run before applyEdits()
    // moves the tags. The binary search relies on both lists being ascending.
    if (!goneTags_.empty() || !goneRaw_.empty()) {
      auto listed = [](const std::vector<std::size_t>& list, std::size_t at) {
        return std::binary_search(list.begin(), list.end(), at);
      };
      scan_.forget([&](const Tag& tag) { return listed(goneTags_, tag.begin); },
                   [&](const Span& span) { return listed(goneRaw_, span.begin); });
    }
    scan_.applyEdits(edits_);
  }
  std::swap(text, buffer_);
  // scanned_ must follow the moved scan, or the next kept() would miss. When the scan was not
  // moved, both still describe the old bytes.
  if (follow) scanned_.assign(text);
  edits_.clear();
  goneTags_.clear();
  goneRaw_.clear();
}

void Rewrite::replace(std::size_t pos, std::size_t n, std::string_view with) {
  put(pos, n, with);
  changedTo_ = pos + n;
}

void Rewrite::put(std::size_t pos, std::size_t n, std::string_view with) {
  if (!started_) {
    started_ = true;
    out_ = &work_.buffer();
    out_->reserve(old_.size() + 64);
  }
  // Positions are unsigned: a pos below copied_ would wrap the length around, so changes may
  // neither overlap nor go back.
  out_->append(old_.data() + copied_, pos - copied_);
  out_->append(with);
  copied_ = pos + n;
  const auto m = static_cast<std::ptrdiff_t>(with.size());
  const auto d = static_cast<std::ptrdiff_t>(n);
  // Shrinking 5 bytes at 10 to 2 lists {12, -3}; growing 2 bytes at 10 to 5 lists {12, +3}. A
  // replacement of equal length moves nothing and lists no edit.
  if (m < d) work_.edits().push_back({pos + with.size(), m - d});
  if (m > d) work_.edits().push_back({pos + n, m - d});
}

// Walks back from pos over up to kLexerLookBack bytes that are still in the new text. Tags already
// erased are jumped over without using up the count, so with a tag gone from 20 to 30, a look back
// from 30 goes on at byte 19.
bool Rewrite::textLtBefore(std::size_t pos, const MarkupScan& scan) const {
  std::size_t p = pos;
  std::size_t gone = goneTags_.size();
  for (std::size_t need = kLexerLookBack; need > 0 && p > 0;) {
    if (gone > 0 && goneTags_[gone - 1].end == p) {
      p = goneTags_[--gone].begin;  // what stood before it stands before pos now
      continue;
    }
    // Bytes written by replace() are not in old_ and cannot be examined here, so reaching them
    // counts as a possible "<".
    if (changedTo_ != std::string::npos && p <= changedTo_) return true;
    --p;
    --need;
    if (old_[p] == '<' && !scan.tagContaining(p) && scan.editable(p, p + 1)) return true;
  }
  return false;
}

bool Rewrite::eraseTag(const Tag& tag, const MarkupScan& scan) {
  // Judged before this tag joins goneTags_: the look-back expects the last span there to end no
  // later than pos.
  const bool follows = scan.editable(tag.begin, tag.end) && !textLtBefore(tag.begin, scan);
  put(tag.begin, tag.end - tag.begin, {});
  // Tags taken out side by side are one stretch the look-back steps over
  // at once, however many they are.
  if (!goneTags_.empty() && goneTags_.back().end == tag.begin)
    goneTags_.back().end = tag.end;
  else
    goneTags_.push_back({tag.begin, tag.end});
  if (follows) work_.goneTags().push_back(tag.begin);
  return follows;
}

bool Rewrite::finish(std::string& text, bool movesScan) {
  if (!started_) return false;
  out_->append(old_.data() + copied_, old_.size() - copied_);
  work_.commit(text, movesScan);
  return true;
}

}  // namespace trimora::markup

namespace trimora::markup {

bool replaceOutsideRawIn(std::string& text, std::string_view find, std::string_view repl,
                         const ScanOptions& options, TextWork& work, bool movesScan) {
  const std::string_view t = text;
  if (find.empty()) return false;
  // A text without any hit returns before a scan is made.
  std::size_t hit = text::findBytes(t, find);
  if (hit == std::string_view::npos) return false;
  const MarkupScan& scan = work.scan(t, options);
  Rewrite w(t, work);
  while (hit != std::string_view::npos) {
    // A hit touching a raw span advances by one byte, as an overlapping hit may still be editable.
    // After a replacement the search goes on in the old text behind the hit, so repl is not
    // searched itself.
    std::size_t from = hit + 1;
    if (scan.editable(hit, hit + find.size())) {
      w.replace(hit, find.size(), repl);
      from = hit + find.size();
    }
    hit = text::findBytes(t, find, from);
  }
  return w.finish(text, movesScan);
}

}  // namespace trimora::markup
