#pragma once
// The final fix-ups and the code pre-pass as they were first written, for
// comparison tests.
#include <string>
#include <string_view>

#include "rerozovar/OptimizeModule.h"

namespace trimora::old {

std::string PrepareCode(std::string_view in, std::string_view pageName);
std::string FinalFixups(std::string t, std::string_view name,
                        const OptimizeModule::FinalFixupOptions& o);

}  // namespace trimora::old
