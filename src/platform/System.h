#pragma once
// Facts about the user and the system the program runs on.

#include <string>

namespace trimora::platform {

// The account name of the user running the program, from the passwd entry
// ($USER when there is none); "" when neither is known.
std::string userShortName();
// The full name: the first comma-separated field of the passwd entry's
// comment field; the account name when that field is empty.
std::string userLongName();

// Kernel name and release, such as "Linux 6.1.0"; "" when unknown.
std::string systemVersion();

// Sets the memory allocator up for runs over many large pages, once at the
// start of the program: the buffers of a page are taken from memory kept
// from the pages before instead of being mapped afresh (and cleared and
// faulted in page by page) for every page. What is kept never exceeds the
// largest amount the run had in use at once (every worker's pages in
// flight); releaseFreeMemory() hands it back when a run has ended.
void tuneAllocatorForRuns();
// Hands the memory the allocator keeps free back to the system.
void releaseFreeMemory();

}  // namespace trimora::platform
