#include "rerozovar/OptimizerTools.h"

#include "rerozovar/minify/OptimizeModule.h"

namespace trimora::OptimizeModule {

CodeTools builtInTools(const Settings& s) {
  CodeTools t;
  t.RemoveScriptComments = [&s](const std::string& code, const std::string& name) {
    return RemoveScriptComments(code, name, s);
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
  return t;
}

}  // namespace trimora::OptimizeModule
