#include "app/MailLink.h"

namespace trimora {

std::string percentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                            c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::string mailSubject(std::string_view prefix, std::string_view version,
                        std::string_view system, std::string_view user) {
  std::string s(prefix);
  s.append(" ").append(version).append(" ").append(system).append(" <").append(user).append(">");
  return s;
}

std::string mailLink(std::string_view address, std::string_view subject) {
  return "mailto:" + std::string(address) + "?subject=" + percentEncode(subject);
}

}  // namespace trimora
