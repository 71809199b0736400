#include "platform/System.h"

#include <cstdlib>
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

}  // namespace trimora::platform
