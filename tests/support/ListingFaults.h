#pragma once
// Folders (or items of a folder) whose reading fails while a ListingFaults
// lives, as another user's folder or a flaky network disk fails: the tests
// run as root, which may read anything.
//
//   ListingFaults faults;
//   faults.fail(web + "private/");            // the folder cannot be read
//   faults.fail(web + "news/a.html", EIO);    // one item cannot be examined
//
// A path that ends with "/" is a folder that cannot be read; one without is
// an item that cannot be examined in its folder.

#include <cerrno>
#include <map>
#include <memory>
#include <string>

#include "platform/FolderListing.h"

namespace trimora::testing {

class ListingFaults {
 public:
  ListingFaults() = default;
  ~ListingFaults() { platform::setListingFault({}); }
  ListingFaults(const ListingFaults&) = delete;
  ListingFaults& operator=(const ListingFaults&) = delete;

  void fail(const std::string& path, int error = EACCES) {
    faults_[path] = error;
    auto faults = std::make_shared<const std::map<std::string, int>>(faults_);
    platform::setListingFault([faults](const std::string& p) {
      auto it = faults->find(p);
      return it == faults->end() ? 0 : it->second;
    });
  }
  void clear() {
    faults_.clear();
    platform::setListingFault({});
  }
  bool any() const { return !faults_.empty(); }

 private:
  std::map<std::string, int> faults_;
};

}  // namespace trimora::testing
