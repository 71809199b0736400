#include "update/CheckReport.h"

#include "text/Text.h"

namespace trimora::update {

namespace {

constexpr std::string_view kTryLater =
    "Your Internet connection may be down, or the server may be unavailable for a while. "
    "Please try again later.";

Notice notice(std::string message, std::string_view explanation, int icon) {
  return {.show = true, .message = std::move(message), .explanation = std::string(explanation),
          .icon = icon};
}

// The host of "scheme://host[:port]/..." (or of a bare "host:port"); ""
// when the address carries user information, which could disguise it.
std::string_view hostOf(std::string_view url) {
  const std::size_t scheme = url.find("://");
  std::string_view authority = url.substr(scheme == std::string_view::npos ? 0 : scheme + 3);
  // The cut at the path comes before the test for "@", so an "@" in a path or query does not count
  // as user information.
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos) return {};
  // An IPv6 address has colons of its own, so cutting at the first one would break it:
  // "[::1]:8080" gives "[::1]", brackets kept. A bracket that is never closed gives no host.
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    return close == std::string_view::npos ? std::string_view() : authority.substr(0, close + 1);
  }
  return authority.substr(0, authority.find(':'));
}

}  // namespace

namespace {

Notice outcomeNotice(const CheckResult& result, bool manual, const CheckOptions& options) {
  // A version page that cannot be read is told whoever asked.
  if (result.outcome == Outcome::UnexpectedReply)
    return notice("An unexpected error occurred while trying to check for update.", "", 1);
  // From here on a check the user did not ask for stays silent.
  if (!manual) return {};
  switch (result.outcome) {
    case Outcome::Latest:
      return notice("You have the latest version of Trimora.", "", 0);
    case Outcome::NoInformation:
      return notice("Version information could not be found.", "", 0);
    case Outcome::Unreachable:
      return notice("The update server could not be reached.", kTryLater, 1);
    case Outcome::TimedOut:
      // Rounds up to whole seconds, so a limit below one second is not shown as 0: 30000 ms gives
      // 30, 1500 ms gives 2.
      return notice("The update server did not answer within " +
                        std::to_string((options.totalTimeout.count() + 999) / 1000) +
                        " seconds.",
                    kTryLater, 1);
    case Outcome::ConnectionError:
      return notice("A connection error type " + std::to_string(result.errorCode) + " occurred.",
                    result.errorText, 1);
    case Outcome::UnexpectedReply:   // told above
    case Outcome::Newer:             // the new version window
    case Outcome::ConnectionClosed:  // the server went away: nothing to tell
    case Outcome::Stopped:
      return {};
  }
  return {};
}

}  // namespace

// The sentence about the unusable setting is only added to a message that is shown anyway; it
// never makes a silent outcome speak. The blank line goes in only when there is an explanation to
// set it apart from.
Notice noticeFor(const CheckResult& result, bool manual, const CheckRequest& request) {
  Notice n = outcomeNotice(result, manual, request.options);
  if (n.show && !request.unusableServer.empty()) {
    if (!n.explanation.empty()) n.explanation += "\n\n";
    n.explanation += "The update server in the preferences file, \"" + request.unusableServer +
                     "\", is not a server address; " + request.server + " was asked instead.";
  }
  return n;
}

// The second dot must stand two places after the first, which is what limits the minor to one
// digit: "6.0.0" has dots at 1 and 3 and gives "6.0", while "5.14.0" has them at 1 and 4 and stays
// whole. Text with fewer than two dots fails the same test, so substr is not reached with a
// missing position.
std::string shownVersion(std::string_view display) {
  const std::size_t a = display.find('.');
  const std::size_t b = a == std::string_view::npos ? a : display.find('.', a + 1);
  if (a == 0 || b != a + 2 || display.substr(b) != ".0") return std::string(display);
  for (std::size_t i = 0; i < b; ++i)
    if (i != a && (display[i] < '0' || display[i] > '9')) return std::string(display);
  return std::string(display.substr(0, b));
}

// The tests run from the crudest to the finest and the first that fails names the reason, so
// hostOf only sees a link with a known scheme and no blanks.
LinkRefusal downloadLinkRefusal(std::string_view link, std::string_view server) {
  if (link.empty()) return LinkRefusal::Missing;
  // Read as unsigned, bytes from 0x80 up stay large; as a signed char they would be negative and
  // count as control characters.
  for (unsigned char c : link)
    if (c <= 0x20 || c == 0x7f) return LinkRefusal::Characters;
  const bool https = text::startsWithCI(link, "https://");
  if (!https && !text::startsWithCI(link, "http://")) return LinkRefusal::Scheme;
  const std::string_view host = hostOf(link);
  // Browsers may read a backslash as a slash and so open another host than the one hostOf finds.
  if (host.empty() || link.find('\\') != std::string_view::npos) return LinkRefusal::HiddenHost;
  // Only the host is compared, without regard to case; the port may differ from the update
  // server's.
  if (!https && !text::equalsCI(host, hostOf(versionPageUrl(server)))) return LinkRefusal::OtherHost;
  return LinkRefusal::None;
}

std::string_view refusalText(LinkRefusal refusal) {
  switch (refusal) {
    case LinkRefusal::None: return {};
    case LinkRefusal::Missing: return "Download link was not supplied.";
    case LinkRefusal::Characters: return "Download link refused: blanks or control characters.";
    case LinkRefusal::Scheme: return "Download link refused: not an https:// address.";
    case LinkRefusal::HiddenHost: return "Download link refused: its host is missing or disguised.";
    case LinkRefusal::OtherHost: return "Download link refused: plain http:// to another host.";
  }
  return {};
}

// The link field is set only when the link is accepted. After a refusal it stays empty and
// linkLine carries the reason instead.
VersionWindowText versionWindowText(const NewVersion& newer, std::string_view server) {
  VersionWindowText t;
  t.version = shownVersion(newer.version);
  if (const LinkRefusal refusal = downloadLinkRefusal(newer.link, server); refusal == LinkRefusal::None) {
    t.link = newer.link;
    t.linkLine = newer.link;
  } else {
    t.linkLine = refusalText(refusal);
  }
  t.changes = newer.changes.empty() ? std::string("Version changes were not supplied.")
                                    : text::normalizeLineEnds(newer.changes, "\n");
  return t;
}

}  // namespace trimora::update
