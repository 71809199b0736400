#pragma once
// The code minifiers as they were before the single-pass work (see
// OldMinify_support.cpp), for the comparison tests only.
#include <string>
#include <string_view>

#include "settings/Settings.h"

namespace trimora::oldminify {

std::string OptimizeScript(std::string_view code, std::string_view pageName, const Settings& s);
std::string OptimizePHP(std::string_view code, std::string_view pageName, const Settings& s);
std::string RemoveScriptComments(std::string_view code, std::string_view pageName,
                                 const Settings& s);
std::string OptimizeCSS(std::string_view code, std::string_view pageName, const Settings& s);

}  // namespace trimora::oldminify
