#include "processing/InOrderScheduler.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/FileKinds.h"
#include "platform/Files.h"
#include "platform/ResourceFork.h"
#include "processing/WorkerPool.h"
#include "text/Charset.h"

namespace trimora {

namespace {

// A file this long may be handed to a worker ahead of its turn: a page,
// or an image, whose trials take far longer for each byte.
constexpr std::uint64_t kLongFileBytes = 1 << 20;
constexpr std::uint64_t kLongImageBytes = 16 << 10;

// What the workers say while they work: the status and file labels and the
// busy wheel, one call at a time. Rows reach the run through each file's context.
// The two labels always speak of one file: a worker's step shown after
// another worker named its file brings its own file's name back with it
// (else a picture's name stood beside a page's step).
class SerialObserver : public RunObserver {
 public:
  explicit SerialObserver(RunObserver& to) : to_(to) {}
  void status(std::string_view text) override {
    std::lock_guard lock(mutex_);
    const std::thread::id me = std::this_thread::get_id();
    if (shownBy_ != me) {
      if (auto named = labels_.find(me); named != labels_.end()) {
        to_.fileLabel(named->second);
        shownBy_ = me;
      }
    }
    to_.status(text);
  }
  void fileLabel(std::string_view text) override {
    std::lock_guard lock(mutex_);
    labels_[std::this_thread::get_id()] = std::string(text);
    shownBy_ = std::this_thread::get_id();
    to_.fileLabel(text);
  }
  // Shown while any file at work wants it.
  void progressWheel(bool shown) override {
    std::lock_guard lock(mutex_);
    const bool before = wheelWanted_ > 0;
    wheelWanted_ += shown ? 1 : -1;
    if ((wheelWanted_ > 0) != before) to_.progressWheel(!before);
  }

 private:
  std::mutex mutex_;
  long wheelWanted_ = 0;
  // The file label each worker gave last, and the worker whose label shows.
  std::map<std::thread::id, std::string> labels_;
  std::thread::id shownBy_;
  RunObserver& to_;
};

// A file's messages, kept until its results join the run: a worker never
// shows a dialog itself. Only notices are shown while a file is handled.
class RecordedDialogs : public Dialogs {
 public:
  DialogButton show(const DialogRequest& request) override {
    shown.push_back(request);
    return DialogButton::Action;
  }
  std::vector<DialogRequest> shown;
};

// A check reads no file whose bytes are plainly not text (an image or a
// download saved under a page's name), as it reads no image: it would take
// it for a page, report its bytes and write into its copy.
bool readsAsNoPage(const std::string& text) { return !text::notTextBecause(text).empty(); }

FileItem fileItem(const std::string& path, const std::string& name, const std::string& relPath,
                  std::uint64_t size) {
  return FileItem{path, name, relPath, FileKinds::isImageName(name), size};
}

}  // namespace

void perFileCall(RunState& run, const std::string& path, const std::string& name,
                 const std::string& relPath, std::uint64_t size) {
  RunContext& ctx = run.ctx;
  const FileItem item = fileItem(path, name, relPath, size);
  if (!run.optimizing() && item.isImage) return;  // the checkers read no images
  std::string textOfFile;
  if (platform::FileResult r = item.isImage ? platform::plainFileAt(path)
                                            : platform::readFile(path, textOfFile);
      !r) {
    run.unreadFileRow(run.rowLabel(relPath, name), r);
    return;
  }
  if (!run.optimizing() && readsAsNoPage(textOfFile)) return;
  // The run's figures count the files that were handed on.
  if (run.optimizing()) ctx.webSize += static_cast<long long>(size);
  PerFileCall* function = run.call();
  if (!function) throw std::logic_error("no function is registered for this run");
  run.obs().fileLabel(relPath);
  FileOutcome outcome = FileOutcome::Failed;
  try {
    outcome = function->handle(item, std::move(textOfFile), relPath, ctx);
  } catch (const std::exception& e) {
    run.unexpectedErrorMessage(relPath, e.what());
    outcome = FileOutcome::Failed;
  }
  if (outcome == FileOutcome::Failed) ctx.saveOptFileError = true;
}

struct InOrderScheduler::Impl {
  RunState& state;
  RunContext& ctx;
  std::stop_token stop;
  long long prg = 0;  // files handed on so far in the walk

  // The workers (none: the files are handled one after another on the
  // run's thread) and the files handed to them whose results have not
  // joined the run yet, in the walk's order.
  struct FileTask;
  std::unique_ptr<SerialObserver> workerObserver;
  std::deque<std::shared_ptr<FileTask>> inFlight;
  std::size_t window = 0;
  bool discarding = false;  // a file stopped or failed: the results after it are dropped
  // Files of the walk handed on so far, and the last of them a worker has
  // begun; a stop skips only files after that one.
  std::size_t handedOn = 0;
  std::size_t lastBegun = 0;
  std::mutex beginMutex;
  // For a function that writes only in its turn, a long page may begin
  // ahead of files before it. The files kept are then those up to
  // lastBegun, every file up to which had begun before any stop; the ones
  // begun after it (begunAhead) wait for that before they write.
  bool inTurn = false;
  std::set<std::size_t> begunAhead;
  std::condition_variable turnMoved;
  bool abandoned = false;  // the walk ended unfinished: no turn comes any more
  std::unique_ptr<WorkerPool> pool;
  // The pool, for its own threads: they reach it while it closes, when
  // pool is empty already.
  WorkerPool* workers = nullptr;

  explicit Impl(RunState& s) : state(s), ctx(s.ctx), stop(s.ctx.stop) {}

  PerFileCall* call() const { return state.call(); }
  bool optimizing() const { return state.optimizing(); }

  void countHandedOn() {
    ++prg;
    state.obs().progress(static_cast<long>(prg), static_cast<long>(ctx.totalWebFiles));
    state.obs().counters(std::to_string(prg), std::to_string(ctx.totalWebFiles));
  }

  // The files of a walk go to workers when the setting asks for more than
  // one and the function can handle files side by side.
  void startWorkers() {
    PerFileCall* function = call();
    const unsigned n = workerCount(state.settings().getInt("WorkerThreads"));
    if (!function || !function->concurrent() || n <= 1) return;
    if (!workerObserver) workerObserver = std::make_unique<SerialObserver>(state.obs());
    pool = std::make_unique<WorkerPool>(n);
    workers = pool.get();
    // A file's text lives only while a worker handles it; what waits for
    // its turn to join the run is its rows (a few kB a file). So many
    // files may be ahead of the oldest: a long page or a large image does
    // not hold up the workers.
    window = std::max<std::size_t>(static_cast<std::size_t>(n) * 64, 4096);
    discarding = false;
    handedOn = 0;
    lastBegun = 0;
    inTurn = function->writesInTurn();
    begunAhead.clear();
    abandoned = false;
  }

  // The file at index begins (under beginMutex). False: the run was
  // stopped first, and the file is not handled.
  bool begin(std::size_t index) {
    const bool stopping = stop.stop_requested();
    if (!inTurn) {
      // A file before one that is already begun is done even after a stop,
      // as a run handling files one after another would have done it: the
      // files kept are always the first ones of the walk.
      if (index <= lastBegun) return true;
      if (stopping) return false;
      lastBegun = index;
      return true;
    }
    // Every file up to lastBegun had begun before the stop; no other begins
    // after it.
    if (stopping) return false;
    if (index != lastBegun + 1) {
      begunAhead.insert(index);
      return true;
    }
    std::size_t upTo = index;
    while (!begunAhead.empty() && *begunAhead.begin() == upTo + 1) {
      begunAhead.erase(begunAhead.begin());
      ++upTo;
    }
    // A stop that came meanwhile keeps the files before this one only.
    if (stop.stop_requested()) return true;
    lastBegun = upTo;
    turnMoved.notify_all();
    return true;
  }

  // Waits until the file at index may write: true once every file before
  // it has begun; false when the run stopped before that. Meanwhile the
  // thread handles files that wait to start, as a worker: those before it
  // are what its turn waits for.
  bool waitForTurn(std::size_t index) {
    std::unique_lock lock(beginMutex);
    while (index > lastBegun) {
      if (stop.stop_requested() || abandoned) return false;
      lock.unlock();
      const bool ranOne = workers->runWaitingJob();
      lock.lock();
      if (!ranOne && index > lastBegun) turnMoved.wait_for(lock, std::chrono::milliseconds(10));
    }
    return true;
  }

  void handOn(const std::string& path, const std::string& name, const std::string& relPath,
              std::uint64_t size, bool companionListed);
  void notHandledRow(std::string item, std::string why);
  void joinOldest();
  void joinResults(FileTask& task);

  // A walk left unfinished: files waiting for their turn give up.
  void abandon() {
    if (!pool) return;
    {
      std::lock_guard lock(beginMutex);
      abandoned = true;
    }
    pool.reset();
    inFlight.clear();
  }
};

// One file handled on a worker: what perFileCall does on the run's thread,
// with a context of its own.
struct InOrderScheduler::Impl::FileTask : WorkerPool::Job {
  Impl& impl;
  FileItem item;
  std::size_t index;      // its place in the walk, from 1
  bool skipped = false;   // the run was stopped before the file was begun
  bool ignored = false;   // a checker reads no images
  platform::FileResult read{true, {}};  // whether the file could be read
  RecordedDialogs dialogs;
  std::unique_ptr<RunContext> context;
  FileOutcome outcome = FileOutcome::Done;
  bool threw = false;
  std::string what;
  // The stop had been requested when the file was done: a run that
  // handles files one after another would have begun no later file.
  bool stopAfter = false;

  bool companionListed;    // an AppleDouble companion may stand beside it
  bool turnTaken = false;  // every file before it had begun before any stop
  // No file: a row of the walk's own, to join the run at its place.
  bool rowOnly = false;
  std::string rowItem, rowWhy;

  FileTask(Impl& i, FileItem f, std::size_t at, bool companion)
      : impl(i), item(std::move(f)), index(at), companionListed(companion) {}

  void work() override {
    handle();
    stopAfter = impl.stop.stop_requested();
  }

  // The file may write (or join the run) now; else it is dropped as one
  // the run never began.
  bool takeTurn() {
    if (!impl.inTurn || turnTaken) return true;
    turnTaken = impl.waitForTurn(index);
    if (!turnTaken) skipped = true;
    return turnTaken;
  }

  void handle() {
    {
      std::lock_guard lock(impl.beginMutex);
      if (!impl.begin(index)) {
        skipped = true;
        return;
      }
    }
    handleBegun();
    // Its rows join the run only in its turn, written or not.
    takeTurn();
  }

  void handleBegun() {
    if (!impl.optimizing() && item.isImage) {
      ignored = true;
      return;
    }
    item.size += platform::resourceForkSize(item.path, companionListed);
    std::string text;
    // An image is read by its optimizer; a named pipe or a device of its
    // name is refused here as a page would be.
    if (platform::FileResult r = item.isImage ? platform::plainFileAt(item.path)
                                              : platform::readFile(item.path, text);
        !r) {
      read = std::move(r);
      return;
    }
    if (!impl.optimizing() && readsAsNoPage(text)) {
      ignored = true;
      return;
    }
    RunContext& run = impl.ctx;
    context =
        std::make_unique<RunContext>(run.settings(), *impl.workerObserver, dialogs, impl.stop);
    context->function = run.function;
    context->places = run.places;
    context->isDupSmartHandling = run.isDupSmartHandling;
    context->totalWebFiles = run.totalWebFiles;
    context->runContext = &run;
    context->threads = impl.pool.get();
    if (impl.inTurn) context->writeTurn = [this] { return takeTurn(); };
    try {
      outcome = impl.call()->handle(item, std::move(text), item.relPath, *context);
    } catch (const std::exception& e) {
      threw = true;
      what = e.what();
      outcome = FileOutcome::Failed;
    } catch (...) {
      threw = true;
      outcome = FileOutcome::Failed;
    }
  }
};

// size: the file's data; the worker adds its resource fork's bytes.
void InOrderScheduler::Impl::handOn(const std::string& path, const std::string& name,
                                    const std::string& relPath, std::uint64_t size,
                                    bool companionListed) {
  auto task = std::make_shared<FileTask>(*this, fileItem(path, name, relPath, size), ++handedOn,
                                         companionListed);
  // A long file met late would be the last file at work, alone.
  task->isLong = inTurn && size >= (task->item.isImage ? kLongImageBytes : kLongFileBytes);
  inFlight.push_back(task);
  pool->submit(std::move(task));
  while (inFlight.size() >= window) joinOldest();
}

// A row of the walk's own waits behind the files handed on before it.
void InOrderScheduler::Impl::notHandledRow(std::string item, std::string why) {
  auto task = std::make_shared<FileTask>(*this, FileItem{}, handedOn, false);
  task->rowOnly = true;
  task->rowItem = std::move(item);
  task->rowWhy = std::move(why);
  inFlight.push_back(std::move(task));
  while (inFlight.size() >= window) joinOldest();
}

// The oldest file's results join the run, as perFileCall would have left
// them. After a file that failed, or that was done once the stop had been
// requested, nothing more joins: those are the files a sequential run
// would not have begun.
void InOrderScheduler::Impl::joinOldest() {
  std::shared_ptr<FileTask> task = std::move(inFlight.front());
  inFlight.pop_front();
  if (task->rowOnly) {
    if (!discarding) state.notHandledRow(std::move(task->rowItem), task->rowWhy);
    return;
  }
  pool->waitFor(*task);
  if (discarding) return;
  if (task->skipped) {
    discarding = true;
    return;
  }
  countHandedOn();
  if (task->stopAfter) discarding = true;
  if (task->ignored) return;
  if (!task->read) {
    state.unreadFileRow(state.rowLabel(task->item.relPath, task->item.name), task->read);
    return;
  }
  joinResults(*task);
}

// What a file handled on a worker leaves: its totals, rows, report flags
// and messages, as if it had been handled in the run's own context.
void InOrderScheduler::Impl::joinResults(FileTask& task) {
  if (optimizing()) ctx.webSize += static_cast<long long>(task.item.size);
  RunContext& file = *task.context;
  if (file.commit) file.commit();
  for (const RunLogRow& row : file.rows()) {
    const std::size_t at = ctx.rowCount();
    ctx.addRow(row.row, row.notice);
    for (const int column : row.boldColumns) ctx.setBold(at, column);
  }
  if (file.report.badExtLink) state.report().badExtLink = true;
  ctx.failedItems += file.failedItems;
  ctx.filesExamined += file.filesExamined;
  for (const DialogRequest& request : task.dialogs.shown) state.dialogs().show(request);
  if (task.threw) state.unexpectedErrorMessage(task.item.relPath, task.what);
  if (task.outcome == FileOutcome::Failed) ctx.saveOptFileError = true;
  if (task.outcome != FileOutcome::Done) discarding = true;
}

InOrderScheduler::InOrderScheduler(RunState& run) : impl_(std::make_unique<Impl>(run)) {}

InOrderScheduler::~InOrderScheduler() { impl_->abandon(); }

void InOrderScheduler::startWorkers() { impl_->startWorkers(); }

void InOrderScheduler::handOn(const std::string& path, const std::string& name,
                              const std::string& relPath, std::uint64_t size,
                              bool companionListed) {
  Impl& impl = *impl_;
  if (impl.pool) {
    impl.handOn(path, name, relPath, size, companionListed);
    return;
  }
  impl.countHandedOn();
  perFileCall(impl.state, path, name, relPath,
              size + platform::resourceForkSize(path, companionListed));
}

void InOrderScheduler::notHandledRow(std::string item, std::string why) {
  if (impl_->pool) {
    impl_->notHandledRow(std::move(item), std::move(why));
    return;
  }
  impl_->state.notHandledRow(std::move(item), why);
}

void InOrderScheduler::finish() {
  Impl& impl = *impl_;
  while (!impl.inFlight.empty()) impl.joinOldest();
  impl.pool.reset();
}

}  // namespace trimora
