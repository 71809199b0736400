#pragma once
// "Move Web Folders": the user puts the web-folder menu's rows in a new
// order by picking them one after another, top row first. Each row can be
// picked once; the new order is complete when every row has been picked.

#include <cstddef>
#include <string>
#include <vector>

namespace trimora::webfolders {

class WebFolderOrder {
 public:
  // The menu's rows in their present order (each row's whole text).
  explicit WebFolderOrder(std::vector<std::string> rows);

  // Rows not picked yet, in menu order; rows picked, in the order picked.
  const std::vector<std::string>& remaining() const { return remaining_; }
  const std::vector<std::string>& picked() const { return picked_; }

  // Picks the row at that position of remaining(); false for no such row.
  bool pick(std::size_t remainingIndex);
  // Back to the start: every row to pick again, in menu order.
  void reset();

  bool canReset() const { return !picked_.empty(); }
  // Every row has been picked: picked() is the new order.
  bool complete() const { return !rows_.empty() && picked_.size() == rows_.size(); }

 private:
  std::vector<std::string> rows_;
  std::vector<std::string> remaining_;
  std::vector<std::string> picked_;
};

}  // namespace trimora::webfolders
