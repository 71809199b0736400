#include "ui/webengine/WebEnginePageView.h"

#include <unistd.h>

#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace trimora::ui {

namespace {

// A page that never opens a second window: a request for one is passed on
// and answered with none.
class SingleWindowPage : public QWebEnginePage {
 public:
  SingleWindowPage(PageView* owner) : QWebEnginePage(owner), owner_(owner) {}

 protected:
  QWebEnginePage* createWindow(WebWindowType) override {
    emit owner_->newWindowRequested();
    return nullptr;
  }

 private:
  PageView* owner_;
};

}  // namespace

WebEnginePageView::WebEnginePageView(QWidget* parent) : PageView(parent) {
  view_ = new QWebEngineView(this);
  auto* page = new SingleWindowPage(this);
  view_->setPage(page);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  setFocusProxy(view_);

  connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
    if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) emit loadFailed();
  });
  connect(page, &QWebEnginePage::renderProcessTerminated, this,
          [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
            if (status != QWebEnginePage::NormalTerminationStatus) emit loadFailed();
          });
}

void prepareWebEngine() {
  // The engine's sandbox does not run for root: the engine would end the
  // whole program at the first page it shows ("Running as root without
  // --no-sandbox is not supported"). Only for root the sandbox is off;
  // every other user keeps it.
  if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void WebEnginePageView::load(const QUrl& url) { view_->load(url); }

void WebEnginePageView::edit(const QString& item) {
  if (item == QLatin1String("EditCut")) view_->triggerPageAction(QWebEnginePage::Cut);
  else if (item == QLatin1String("EditCopy")) view_->triggerPageAction(QWebEnginePage::Copy);
  else if (item == QLatin1String("EditSelectAll")) view_->triggerPageAction(QWebEnginePage::SelectAll);
}

void WebEnginePageView::clear() { view_->setUrl(QUrl(QStringLiteral("about:blank"))); }

}  // namespace trimora::ui
