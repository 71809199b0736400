// Template part of MarkupScan.h.
#include "text/Text.h"

namespace trimora::markup {

template <class Accept>
std::string replaceWhere(std::string_view text, std::string_view find, std::string_view repl,
                         const MarkupScan& scan, bool ignoreCase, Accept accept) {
  std::string out;
  if (find.empty()) return std::string(text);
  std::size_t from = 0;
  std::size_t copied = 0;
  while (true) {
    const std::size_t hit =
        ignoreCase ? text::find(text, find, from) : text::findBytes(text, find, from);
    if (hit == text::npos) break;
    if (scan.editable(hit, hit + find.size()) && accept(hit)) {
      if (out.empty()) out.reserve(text.size());
      out.append(text.substr(copied, hit - copied));
      out.append(repl);
      copied = hit + find.size();
      from = copied;
    } else {
      from = hit + 1;
    }
  }
  if (copied == 0) return std::string(text);
  out.append(text.substr(copied));
  return out;
}

}  // namespace trimora::markup
