#include "platform/FileTimes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Files.h"

namespace trimora::platform {

int timePrecision(const std::string& folder) {
  std::string probe;
  const int fd = openTemporaryBeside(joinPath(folder, "probe"), probe, 0600);
  if (fd < 0) return 1;
  ::close(fd);
  // Set by its name, as a copy's date is: a file system in user space may
  // tell the time a descriptor set as it was given.
  constexpr std::time_t kOdd = 1000000001;
  const struct timespec times[2] = {{kOdd, 0}, {kOdd, 0}};
  const bool set = ::utimensat(AT_FDCWD, probe.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
  struct stat st {};
  const bool kept = !set || (::lstat(probe.c_str(), &st) == 0 && st.st_mtim.tv_sec == kOdd);
  ::unlink(probe.c_str());
  return kept ? 1 : 2;
}

bool sameTime(std::time_t a, std::time_t b, int precision) {
  if (precision <= 1) return a == b;
  auto span = [precision](std::time_t t) {
    std::time_t q = t / precision;
    if (t % precision < 0) --q;  // before 1970: still the span below
    return q;
  };
  return span(a) == span(b);
}

}  // namespace trimora::platform
