/*
 * Builds a new order by moving rows from remaining_ to picked_, while rows_ keeps the starting
 * list for reset().
 */
#include "webfolders/WebFolderOrder.h"

namespace trimora::webfolders {

WebFolderOrder::WebFolderOrder(std::vector<std::string> rows) : rows_(std::move(rows)) { reset(); }

bool WebFolderOrder::pick(std::size_t remainingIndex) {
  if (remainingIndex >= remaining_.size()) return false;
  picked_.push_back(std::move(remaining_[remainingIndex]));
  // Erasing shifts later rows down, so the next index must refer to the shortened list.
  remaining_.erase(remaining_.begin() + static_cast<std::ptrdiff_t>(remainingIndex));
  return true;
}

void WebFolderOrder::reset() {
  remaining_ = rows_;
  picked_.clear();
}

}  // namespace trimora::webfolders
