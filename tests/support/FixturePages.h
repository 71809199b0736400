#pragma once
// The markup fixture pages (files of at most 2 MB holding a "<"), for tests
// that compare two ways of doing one thing on real pages.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace trimora::testing {

// Calls fn(file name, page text) for each page; returns how many there were.
template <class Fn>
int forEachFixturePage(Fn fn) {
  int pages = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::string(TRIMORA_FIXTURES))) {
    if (!entry.is_regular_file() || entry.file_size() > 2'000'000) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string page = buffer.str();
    if (page.find('<') == std::string::npos) continue;
    fn(entry.path().filename().string(), std::move(page));
    ++pages;
  }
  return pages;
}

}  // namespace trimora::testing
