#pragma once
// Modification times as a file system keeps them. Most keep them to the
// second or better; FAT (the disks of cameras and USB sticks) to two
// seconds, so a copy written there bears an even second whatever its
// source bore.

#include <ctime>
#include <string>

namespace trimora::platform {

// The seconds apart that two modification times must be for the file
// system of folder to keep them apart: 1, or 2 for one that keeps times to
// two seconds. Measured by giving a file of the program's own there an odd
// second and reading it back; 1 where no file can be made there.
int timePrecision(const std::string& folder);

// Whether the times a and b (whole seconds) are the same as a file system
// of that precision keeps them: in the same span of precision seconds.
bool sameTime(std::time_t a, std::time_t b, int precision);

}  // namespace trimora::platform
