#pragma once
// The page viewer's real browser engine (Qt WebEngine). Only the program
// links it; the window tests use a fake view.

#include "ui/editor/PageView.h"

class QWebEngineView;

namespace trimora::ui {

class WebEnginePageView : public PageView {
  Q_OBJECT
 public:
  explicit WebEnginePageView(QWidget* parent = nullptr);

  void load(const QUrl& url) override;
  void clear() override;
  void edit(const QString& item) override;

 private:
  QWebEngineView* view_ = nullptr;
};

// Settles, before the application object is made, what the engine reads
// from the environment when it starts.
void prepareWebEngine();

class WebEnginePageViewMaker : public PageViewMaker {
 public:
  PageView* make(QWidget* parent) override { return new WebEnginePageView(parent); }
};

}  // namespace trimora::ui
