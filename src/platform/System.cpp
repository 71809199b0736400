#include "platform/System.h"

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <vector>

namespace trimora::platform {

namespace {
bool passwdEntry(std::string& name, std::string& gecos) {
  std::vector<char> buf(16384);
  struct passwd pw;
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found) return false;
  name = found->pw_name ? found->pw_name : "";
  gecos = found->pw_gecos ? found->pw_gecos : "";
  return true;
}
}  // namespace

std::string userShortName() {
  std::string name, gecos;
  if (passwdEntry(name, gecos) && !name.empty()) return name;
  const char* user = std::getenv("USER");
  return user ? user : "";
}

std::string userLongName() {
  std::string name, gecos;
  if (!passwdEntry(name, gecos)) return userShortName();
  std::string full = gecos.substr(0, gecos.find(','));
  return full.empty() ? name : full;
}

std::string systemVersion() {
  struct utsname u;
  if (::uname(&u) != 0) return {};
  return std::string(u.sysname) + " " + u.release;
}

// Blocks above the mapping threshold are mapped and unmapped on every
// allocation; the threshold the allocator sets itself stops at 32 MB and
// moves only as blocks are freed, so the strings of pages of a few MB were
// mapped afresh each time. Above it, free memory at the top of the heap
// is given back: at 512 MB a run keeps what it used.
void tuneAllocatorForRuns() {
#if defined(__GLIBC__)
  ::mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
  ::mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
#endif
}

void releaseFreeMemory() {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

}  // namespace trimora::platform
