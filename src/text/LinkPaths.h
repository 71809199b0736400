#pragma once
// Where a link of a page leads in the web folder, as a browser resolves it:
// the page's base element, "." and ".." steps, %XX escapes. The link check
// and the optimizer's reading of linked style sheets both go by these.

#include <optional>
#include <string>
#include <string_view>

namespace trimora::links {

// A ":" before the link's first "/", "?" or "#" makes it a scheme
// ("http:", "mailto:", "javascript:") or template code ("{sitemap:loc}");
// a relative link never holds one there. A ":" further on is part of a
// name, as in the anchor of "f.html#NULL:CAPS" or the path "a/b:c.html",
// and the link stays in the site.
bool colonInFirstSegment(std::string_view link);

// "http://" or "https://" at the start, letter case ignored.
bool isHttpLink(std::string_view link);
// "//" at the start: the link names a host of its own and takes its page's
// scheme ("//cdn.example.com/lib.js"); it is asked for over "http:".
bool isHostRelativeLink(std::string_view link);

// Links to names beyond ASCII. Such a link holds a byte above 127 (a
// character of the name, in UTF-8) or a %XX escape of one, and a browser
// asks the server for it percent-encoded.
bool namesBeyondAscii(std::string_view link);

// Every "%" and two hexadecimal digits (either case) turned into that
// byte, as a web server decodes a request; nothing when a "%" is not
// followed by two digits (the server refuses such a request).
std::optional<std::string> percentDecoded(std::string_view text);

// The path relative to the web folder that a link path names, resolved like
// a browser does: "/x" from the web folder, anything else from pageFolder
// ("a/b/", "" for the web folder); "." steps vanish, ".." climbs. A ".." of
// a path from the web folder stays there ("/../x.html" is "x.html", as at a
// server's root); nothing when a relative path climbs above the web folder
// (which may lie below the server's root). An empty link path names the
// page.
std::optional<std::string> resolveLinkPath(std::string_view path, std::string_view pageFolder,
                                           std::string_view pageRelativePath);

// The file a link path leads to: requestedFile for one that holds an
// escape or a byte beyond ASCII, else resolveLinkPath.
std::optional<std::string> linkedFile(std::string_view path, std::string_view pageFolder,
                                      std::string_view pageRelativePath);

// Where the base element of a page (its href as a browser takes it from the
// attribute) makes the page's relative links lead, the page being at
// pageRelativePath in pageFolder: to another site, or from another folder
// of the web folder. Nothing when it changes nothing that can be looked up
// (an empty href, a scheme other than http and https, a place above the
// web folder, one that server or template code writes).
struct LinkBase {
  std::optional<std::string> url;  // an http(s) base ("//host/" taken as http): links lead there
  std::string folder;              // else the folder links lead from ("a/b/"; "" the web folder)
  std::string document;            // and what "", "?q" and "#x" lead to: the base itself
};
std::optional<LinkBase> linkBase(std::string_view href, std::string_view pageFolder,
                                 std::string_view pageRelativePath);

// The file that a request for a percent-encoded link path reaches on a
// Linux server, relative to the web folder: resolved as above (a step of
// "%2e" escapes counts as "." or "..", as browsers take it), then each
// step decoded on its own, so that "%2F" never becomes a folder
// separator. Nothing when the path climbs above the web folder or names
// what no file can be named: an escape of "/" or of the byte 0, or a "%"
// without its two digits.
std::optional<std::string> requestedFile(std::string_view path, std::string_view pageFolder,
                                         std::string_view pageRelativePath);

// The link a browser takes from an attribute's value as written: its
// character references decoded, the ASCII white space at its ends and the
// tabs and line breaks inside it removed.
std::string linkFromAttribute(std::string_view value);

}  // namespace trimora::links
