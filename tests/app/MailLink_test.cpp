/*
 * Checks the two steps to a mail link: mailSubject joins the parts as plain text, then mailLink
 * percent-encodes that text into a single subject field.
 */
#include "app/MailLink.h"

#include <gtest/gtest.h>

namespace trimora {
namespace {

TEST(MailLink, SubjectIsOneEncodedField) {
  const std::string subject = mailSubject("Info TMR", "5.13", "Linux 6.1.0", "a&b?c=d#e");
  EXPECT_EQ(subject, "Info TMR 5.13 Linux 6.1.0 <a&b?c=d#e>");
  const std::string link = mailLink("info@example.com", subject);
  EXPECT_EQ(link,
            "mailto:info@example.com?subject=Info%20TMR%205.13%20Linux%206.1.0%20"
            "%3Ca%26b%3Fc%3Dd%23e%3E");
  // Only the one "?" that starts the fields, and no "&" or "#" of the user's.
  const std::string fields = link.substr(link.find('?') + 1);
  // The searched set includes "=", so the first hit has to be the one right after "subject".
  EXPECT_EQ(fields.find_first_of("?&#= <>"), fields.find('='));
}

TEST(MailLink, EmptyPartsKeepTheirBlanksAndBytesAreEncoded) {
  EXPECT_EQ(mailSubject("Info TMR", "5.13", "", ""), "Info TMR 5.13  <>");
  // Encoding goes byte by byte, so the two bytes of "ü" give "%C3%BC"; "~", "_", "-" and "." stay,
  // but "/" does not.
  EXPECT_EQ(percentEncode("J\xC3\xBCrgen ~x_y-z.w/"), "J%C3%BCrgen%20~x_y-z.w%2F");
}

}  // namespace
}  // namespace trimora
