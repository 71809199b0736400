#pragma once
// Mail links to the maker, as the About window and the product-support
// command send them: "mailto:" + address + "?subject=" + the subject,
// percent-encoded so that whatever the subject holds (a user name with
// "&", "?" or "#") stays part of the subject and adds no field.

#include <string>
#include <string_view>

namespace trimora {

// Every byte but the unreserved ones (letters, digits, "-", ".", "_", "~")
// as "%XX" with capital hexadecimal digits.
std::string percentEncode(std::string_view text);

// prefix + " " + version + " " + system + " <" + user + ">", such as
// "Info TMR 5.13 Linux 6.1.0 <guest>"; an empty part leaves its blanks.
std::string mailSubject(std::string_view prefix, std::string_view version,
                        std::string_view system, std::string_view user);

std::string mailLink(std::string_view address, std::string_view subject);

}  // namespace trimora
