// The page optimizer on one page: the page's kind and its options (the
// defaults, every option on, the other radio choices) are chosen by the
// first two bytes; the rest is the page. No step may fail with an error.

#include "FuzzSupport.h"
#include "rerozovar/OptimizeModule.h"
#include "rerozovar/OptimizerTools.h"
#include "settings/Settings.h"

namespace {

using namespace trimora;

constexpr const char* kNames[] = {"a.html", "a.htm",   "a.php", "a.asp", "a.js",
                                  "a.css",  "a.tpl",   "a.xml", "a.cfm", "a.vbs",
                                  "a.shtml", "a.plist", "a.tpl.php"};

Settings optionsFor(std::size_t variant) {
  Settings s = Settings::defaults();
  if (variant == 0) return s;
  for (const char* name :
       {"OptimizeJS", "RemoveCommentsJS", "RemoveBlockCommentsJS", "RemoveCommentsHTML",
        "RemoveMacromediaComments", "RemoveOptionalEndTags", "RemoveReturns", "AlsoNcode",
        "RemoveRedundantTags", "RemoveSpace", "AlsoTcode", "RemoveQuotes",
        "AddWHAttributesToOpt", "AddAltAttributesToOpt", "EncodeEmail", "QualifyURLs",
        "RemoveCSScomments"})
    s.set(name, true);
  if (variant == 1) {
    s.setRadio("AllReturns");
    s.setRadio("AllTabs");
    s.set("AllCodeXHTML", true);
  } else {
    s.setRadio("WasteReturns");
    s.setRadio("WasteTabs");
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Settings variants[] = {optionsFor(0), optionsFor(1), optionsFor(2)};
  static const CodeTools tools[] = {OptimizeModule::builtInTools(variants[0]),
                                    OptimizeModule::builtInTools(variants[1]),
                                    OptimizeModule::builtInTools(variants[2])};
  fuzz::Input in(data, size);
  const char* name = kNames[in.choose(std::size(kNames))];
  const std::size_t variant = in.choose(3);
  const Settings& settings = variants[variant];
  OptimizeRun run;  // no places: the page goes through every step and is not written
  run.tools = tools[variant];
  OptimizeModule::OptimizeFile(settings, nullObserver(), run, std::string("/nowhere/") + name,
                               std::string(in.rest()), name);
  fuzz::require(!run.SaveOptFileError, "a step of the page optimizer failed with an error");
  return 0;
}
