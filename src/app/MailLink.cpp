/*
 * Builds the "mailto:" text by plain joining; only the subject is percent-encoded in mailLink, so
 * mailSubject hands over its blanks and angle brackets raw.
 */
#include "app/MailLink.h"

#include "text/Text.h"

namespace trimora {

std::string percentEncode(std::string_view text) { return text::percentEncoded(text); }

std::string mailSubject(std::string_view prefix, std::string_view version,
                        std::string_view system, std::string_view user) {
  std::string s(prefix);
  s.append(" ").append(version).append(" ").append(system).append(" <").append(user).append(">");
  return s;
}

std::string mailLink(std::string_view address, std::string_view subject) {
  // The address goes in exactly as given.
  return "mailto:" + std::string(address) + "?subject=" + percentEncode(subject);
}

}  // namespace trimora
