#pragma once
// The program's job runner on a system that can make no more threads
// while `failThreads` is set: each start then finds no thread for its job.

#include <cerrno>
#include <system_error>

#include "ui/app/QtJobRunner.h"

namespace trimora::ui {

class ThreadlessJobRunner : public QtJobRunner {
 public:
  using QtJobRunner::QtJobRunner;
  bool failThreads = true;

 protected:
  std::jthread makeThread(std::function<void(std::stop_token)> body) override {
    if (failThreads) throw std::system_error(EAGAIN, std::generic_category(), "pthread_create");
    return QtJobRunner::makeThread(std::move(body));
  }
};

}  // namespace trimora::ui
