#pragma once
// The services of a window under test: real application state and live
// settings, scripted dialogs and file choosers, a desktop that records
// what it was asked to open, a job runner that records what would have
// started and runs a job only when told, and the real shared menu items.
//
//   TestServices t;
//   MainWindow window(t.services);
//   t.jobs.runNext();   // the job the window started, on this thread

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/ScriptedDialogs.h"
#include "ui/TestApp.h"
#include "ui/app/UiServices.h"

namespace trimora::ui {

class ScriptedFilePicker : public FilePicker {
 public:
  // The next answers, in order; an empty answer is Cancel.
  void answer(std::vector<std::string> chosen) { answers_.push_back(std::move(chosen)); }

  std::vector<std::string> pick(const PickRequest& request) override {
    requests.push_back(request);
    if (answers_.empty()) {
      ADD_FAILURE() << "unscripted file chooser: " << request.prompt;
      return {};
    }
    auto chosen = std::move(answers_.front());
    answers_.pop_front();
    return chosen;
  }

  std::vector<PickRequest> requests;

 private:
  std::deque<std::vector<std::string>> answers_;
};

// Whether a dialog that takes the request's name filters ("Web pages
// (*.htm *.html)") and its own test of a name lists a file of this name.
inline bool offers(const PickRequest& request, const std::string& name) {
  const QString file = QString::fromStdString(name);
  bool matched = request.nameFilters.empty();
  for (const std::string& text : request.nameFilters) {
    const QString filter = QString::fromStdString(text);
    for (const QString& p : filter.mid(filter.lastIndexOf('(') + 1).chopped(1).split(' ', Qt::SkipEmptyParts))
      matched = matched || QRegularExpression::fromWildcard(p, Qt::CaseSensitive).match(file).hasMatch();
  }
  return matched && (!request.acceptsFile || request.acceptsFile(name));
}

class RecordingDesktop : public platform::Desktop {
 public:
  bool openUrl(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  bool openFile(const std::string& path) override {
    opened.push_back(path);
    return true;
  }
  bool openTextFile(const std::string& path) override {
    openedAsText.push_back(path);
    return textEditorFound;
  }
  platform::PageOpening openPage(const std::string& path) override {
    openedPages.push_back(path);
    return pageOpening;
  }
  std::vector<std::string> opened, openedAsText, openedPages;
  bool textEditorFound = true;
  platform::PageOpening pageOpening = platform::PageOpening::Opened;
};

class RecordingJobRunner : public JobRunner {
 public:
  RecordingJobRunner(const Settings& live, AppState& state) : live_(live), state_(state) {}

  bool refuseNext = false;  // the next start() is refused as if a job were alive

  bool start(Request request) override {
    if (refuseNext || pending_) {
      refuseNext = false;
      return false;
    }
    started.push_back(request.name);
    pending_ = std::make_unique<Request>(std::move(request));
    state_.IsProcessing = true;
    emit busyChanged(true);
    return true;
  }
  void requestStop() override { stopRequested = true; }
  bool busy() const override { return pending_ != nullptr; }

  // Runs the started job on this thread (reports go straight to its
  // observer), then ends it as the real runner does.
  void runNext() {
    ASSERT_TRUE(pending_) << "no job started";
    std::stop_source stop;
    if (stopRequested) stop.request_stop();
    Settings snapshot = live_;
    if (pending_->adjustSnapshot) pending_->adjustSnapshot(snapshot);
    lastSnapshot = snapshot;
    JobContext context{snapshot, stop.get_token(),
                       pending_->observer ? *pending_->observer : nullObserver()};
    if (pending_->work) pending_->work(context);
    finishNext();
  }
  // Ends the started job without running it.
  void finishNext() {
    auto request = std::move(pending_);
    stopRequested = false;
    state_.IsProcessing = false;
    if (request && request->finished) request->finished();
    if (!busy()) emit busyChanged(false);
  }

  std::vector<std::string> started;
  bool stopRequested = false;
  Settings lastSnapshot;  // of the job runNext ran last

 private:
  const Settings& live_;
  AppState& state_;
  std::unique_ptr<Request> pending_;
};

// A browser view that records what it was asked to show; a test makes it
// report a failed load or a page's request for a new window.
class FakePageView : public PageView {
 public:
  using PageView::PageView;
  void load(const QUrl& url) override { loaded.push_back(url); }
  void clear() override { loaded.push_back(QUrl("about:blank")); }
  void edit(const QString& item) override { edits.push_back(item); }
  std::vector<QUrl> loaded;
  std::vector<QString> edits;
};

class FakePageViewMaker : public PageViewMaker {
 public:
  PageView* make(QWidget* parent) override {
    last = new FakePageView(parent);
    return last;
  }
  FakePageView* last = nullptr;
};

// The dialogs and the job runner scripted unless a test wants the real
// message boxes (QtDialogs) or jobs that run (QtJobRunner), to answer the
// questions as a user does.
template <class TestDialogs = ScriptedDialogs, class TestJobs = RecordingJobRunner>
struct TestServicesWith {
  // The application first: the menu items need it.
  struct App {
    App() { testApp(); }
  } app;
  AppState state;
  Settings settings = Settings::defaults();
  TestDialogs dialogs;
  ScriptedFilePicker files;
  RecordingDesktop desktop;
  TestJobs jobs{settings, state};
  Actions actions{jobs};
  FakePageViewMaker pageViews;
  UiServices services{state, settings, dialogs, files, desktop, jobs, actions, pageViews};
};
using TestServices = TestServicesWith<>;

}  // namespace trimora::ui
