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

}  // namespace trimora::platform
