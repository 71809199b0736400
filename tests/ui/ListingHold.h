#pragma once
// Holds a job's thread the first time it reads the folder at path (a path
// ending with "/") or examines the item at path, until the test lets it go
// on: so a test can act in the middle of a job, as a user does.
//
//   ListingHold hold(web + "zz/");
//   ... start the job ...
//   ASSERT_TRUE(QTest::qWaitFor([&] { return hold.reached(); }));
//   ... what the user does meanwhile ...
//   hold.release();
//
// The test runs no listing of its own on another thread while the job is
// held.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/FolderListing.h"

namespace trimora::ui {

class ListingHold {
 public:
  explicit ListingHold(std::string path) : path_(std::move(path)) {
    platform::setListingFault([this](const std::string& p) {
      if (p == path_ && !reached_.exchange(true)) {
        std::unique_lock lock(m_);
        cv_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
      }
      return 0;
    });
  }
  ~ListingHold() {
    release();
    platform::setListingFault({});
  }
  ListingHold(const ListingHold&) = delete;
  ListingHold& operator=(const ListingHold&) = delete;

  bool reached() const { return reached_; }
  void release() {
    std::lock_guard lock(m_);
    released_ = true;
    cv_.notify_all();
  }

 private:
  const std::string path_;
  std::atomic<bool> reached_{false};
  std::mutex m_;
  std::condition_variable cv_;
  bool released_ = false;
};

}  // namespace trimora::ui
