#pragma once
// The program's job runner: one std::jthread per job, under the
// application's job guard. Start and stop are called on the UI thread.
// While a job runs, AppState::IsProcessing is set.

#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

#include "processing/JobGuard.h"
#include "ui/app/JobRunner.h"

namespace trimora {
struct AppState;
}

namespace trimora::ui {

class QtJobRunner : public JobRunner {
  Q_OBJECT
 public:
  // live: the settings in force, copied at each start.
  QtJobRunner(const Settings& live, AppState& state, QObject* parent = nullptr);
  // A job still running is asked to stop and waited for; quitting should
  // have waited for it already (with events running, since the job may be
  // asking the user something).
  ~QtJobRunner() override;

  bool start(Request request) override;
  void requestStop() override;
  bool busy() const override { return guard_.busy(); }

 protected:
  // The job's thread, running body; throws (std::system_error) when the
  // system cannot make one.
  virtual std::jthread makeThread(std::function<void(std::stop_token)> body);

 private:
  const Settings& live_;
  AppState& state_;
  JobGuard guard_;
  std::jthread thread_;
};

}  // namespace trimora::ui
