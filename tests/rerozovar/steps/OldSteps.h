#pragma once
// The markup steps as they were first written (one scan and one copy of the
// page per pass), for the tests that compare the one-pass steps with them.
#include <string>
#include <string_view>

#include "rerozovar/steps/MarkupScan.h"

namespace trimora::markup::old {

std::string encodeEmailAddresses(std::string_view text);
std::string encodeAddress(std::string_view address);
std::string replaceFixedEntities(std::string_view text, const ScanOptions& options);
std::string removeEditorTags(std::string_view text, const ScanOptions& options);
std::string removeHTMLComments(std::string_view text, std::string_view pageName,
                               bool removeHashComments, const ScanOptions& options);
std::string compactStyleAttributes(std::string_view text);
bool pageIsXHTML(std::string_view text, std::string_view pageName, bool allCodeXHTML);
std::string removeQuotationMarks(std::string_view text);
bool valueSafeUnquoted(std::string_view value);
std::string removeTemplateComments(std::string_view text, bool removeComments);
std::string collapseSpaceRuns(std::string_view text, std::string_view pageName);
std::string removeTabs(std::string_view text, bool allTabs, std::string_view pageName,
                       const ScanOptions& options);
std::string removeTabsInCode(std::string_view code, bool allTabs, std::string_view pageName);
std::string tidyTagSpacing(std::string_view text);
std::string removeEndTags(std::string_view text, bool removeOptional);

}  // namespace trimora::markup::old
