#pragma once
// What the user sees of an update check. A newer version is announced in
// the new version window and a version page that cannot be read is told,
// whatever started the check; every other outcome is told only when the
// user asked for the check from the menu.

#include <string>
#include <string_view>

#include "update/UpdateCheck.h"

namespace trimora::update {

// The status line of a check the user asked for.
inline constexpr std::string_view kCheckingStatus = "Checking for update";

struct Notice {
  bool show = false;
  std::string message;
  std::string explanation;
  int icon = 0;  // 0 note, 1 caution, 2 stop
};

// The message for a finished check (none for Newer: the window tells it).
// A message of a check whose UpdateServer setting named no server (the
// request's unusableServer) also tells which server was asked instead.
Notice noticeFor(const CheckResult& result, bool manual, const CheckRequest& request);

// The contents of the new version window.
struct VersionWindowText {
  std::string version;   // VersionText
  std::string linkLine;  // ErrorText: the link, or why there is none
  std::string changes;   // ChangeField
  std::string link;      // NewLink: "" when no download can be offered
};

VersionWindowText versionWindowText(const NewVersion& newer, std::string_view server);

// A release "M.m.0" with a one-digit minor shows as "M.m" ("6.0.0" -> "6.0");
// every other form, pre-releases included, shows as it is.
std::string shownVersion(std::string_view display);

// Whether the download link may be handed to the browser, and why not:
// an https:// link may, and an http:// link to the update server's own
// host; anything else is refused (javascript:, file:, data:, a link whose
// host is hidden behind user information, a blank in it).
enum class LinkRefusal {
  None,        // offered
  Missing,     // the reply named none
  Characters,  // blanks or control characters in it
  Scheme,      // not an http:// or https:// address
  HiddenHost,  // no host, or one disguised (user information, a backslash)
  OtherHost,   // plain http:// to another host than the update server's
};
LinkRefusal downloadLinkRefusal(std::string_view link, std::string_view server);
// What the new version window shows in place of the link (ErrorText).
std::string_view refusalText(LinkRefusal refusal);

}  // namespace trimora::update
