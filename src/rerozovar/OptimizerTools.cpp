/*
 * Fills a table of callbacks through which page steps reach the minifiers, attribute completers
 * and image optimizer. The script, PHP, CSS and image callbacks hold the settings by reference, so
 * the settings must outlive every copy of the table. Image calls also share one PNG count, one
 * lock and one set of budgets.
 */
#include "rerozovar/OptimizerTools.h"

#include <memory>
#include <mutex>

#include "rerozovar/attributes/AttributeCompletion.h"
#include "rerozovar/images/ImageOptimizer.h"
#include "rerozovar/minify/OptimizeModule.h"

namespace trimora::OptimizeModule {

CodeTools builtInTools(const Settings& s, const std::string& webFolderPath,
                       images::ImageCounters* pngCount) {
  CodeTools t;
  attributes::Completers c = attributes::makeCompleters(webFolderPath, s.getBool("AllCodeXHTML"));
  t.addWidthHeightAttributes = std::move(c.addWidthHeightAttributes);
  t.addAltAttributes = std::move(c.addAltAttributes);
  t.RemoveScriptComments = [&s](const std::string& code, const std::string& name, bool inXhtml) {
    return RemoveScriptComments(code, name, s, inXhtml);
  };
  t.OptimizeScript = [&s](const std::string& code, const std::string& name) {
    return OptimizeScript(code, name, s);
  };
  t.OptimizePHP = [&s](const std::string& code, const std::string& name) {
    return OptimizePHP(code, name, s);
  };
  t.OptimizeCSS = [&s](const std::string& code, const std::string& name) {
    return OptimizeCSS(code, name, s);
  };
  // The image optimizer converts a PNG without transparency itself, so no
  // mask test (and no second pass) is wired.
  // Images may be optimized side by side: each counts its own, and the
  // counts join the run's under a lock.
  std::shared_ptr<images::ImageCounters> own;
  if (!pngCount) {
    // The image callback captures this pointer too, which keeps the count alive after the function
    // returns.
    own = std::make_shared<images::ImageCounters>();
    pngCount = own.get();
  }
  // Held by shared pointer because a mutex cannot be copied, while std::function needs a copyable
  // callable; copies of the tool thus lock the same mutex.
  auto lock = std::make_shared<std::mutex>();
  auto budgets = std::make_shared<images::ImageBudgets>();
  t.OptimizeJPEG_PNG = [&s, own, pngCount, lock, budgets](const std::string& source, const std::string& output,
                                                 std::string& note, platform::TaskSpreader* threads,
                                                 std::stop_token stop) {
    images::ImageCounters mine;
    const images::ImageResult r =
        images::ImageOptimizer::Optimize(source, output, s, mine, nullObserver(), stop, threads, budgets.get());
    if (mine.PNGtotal > 0) {
      std::lock_guard held(*lock);
      pngCount->PNGtotal += mine.PNGtotal;
      // At a total of 100 the flag is left as it was; the 101st PNG sets it.
      if (pngCount->PNGtotal > 100) pngCount->hasPNGs = true;
    }
    // Filled on failure too, but optimizeImageToPart takes the note over only when true is
    // returned.
    note = r.outputWritten() ? r.rowNote() : r.message;
    return r.outputWritten();
  };
  return t;
}

}  // namespace trimora::OptimizeModule
