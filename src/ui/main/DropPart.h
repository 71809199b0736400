#pragma once
// Files and folders dropped on the main window (its hint text is the drop
// spot; the whole window takes drops), and documents opened with the
// program (handed over by the start-up). A drop is judged on the UI thread
// (which web folder each item belongs to, the scope it implies, refused
// folders), its folders are expanded into their files by a job of their
// own, and the run then starts on the list. A drop or an opened document
// that arrives while a job runs waits until the job has ended.

#include <QObject>

#include <string>
#include <vector>

#include "ui/main/MainWindowPart.h"

namespace trimora::ui {

class DropPart : public QObject, public MainWindowPart {
 public:
  explicit DropPart(MainWindow& window);

  // Items dropped on the window, in the order of the drag.
  void Hints_DropObject(const std::vector<std::string>& paths);
  // Items opened with the program: each goes into the run's list as it is
  // (not expanded, not checked here), in File scope.
  void IconDroppedFiles(const std::vector<std::string>& paths);
  // The items of the drops and hand-overs that wait for a run to be
  // allowed, in the order they came.
  std::vector<std::string> waitingItems() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Pending {
    bool fromIcon = false;
    std::vector<std::string> paths;
  };
  void handle(Pending pending);
  void startRun(std::vector<std::string> files);
  void jobEnded();

  std::vector<Pending> waiting_;  // arrived while no run could start
  bool nextScheduled_ = false;    // the next of them is on its way
};

}  // namespace trimora::ui
