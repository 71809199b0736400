#pragma once
// Deciding whether two paths name the same folder, or one lies inside the
// other, on what the paths resolve to: "." and ".." are folded, symbolic
// links followed as far as the path exists, and a trailing "/" ignored.
// Whole components are compared, so "/sites/images" is not inside
// "/sites/My images" and "/a/bc" is not inside "/a/b".

#include <string>
#include <string_view>

namespace trimora::platform {

// The resolved absolute form of path, without a trailing "/" (the root
// stays "/"). The part that does not exist is normalised lexically; a
// relative path is taken from the working folder. "" for an empty path.
std::string canonicalPath(std::string_view path);

// path made absolute from the folder base (itself absolute) and folded
// lexically: "." and ".." resolved as written, "//" made one, no trailing
// "/" but the root's. Links are not followed and the bytes of the names
// are kept as they are, whatever their encoding.
std::string absolutePath(std::string_view path, std::string_view base);

// The working folder of the process; "/" when it cannot be had.
std::string workingFolder();

// True when both paths resolve to the same place. Empty paths never match.
bool isSamePath(std::string_view a, std::string_view b);

// True when path is folder itself or lies anywhere below it.
bool isSameOrInside(std::string_view path, std::string_view folder);

// The same test on the paths as written, resolving nothing: for paths that
// are canonical already, or that are meant literally. A trailing "/" is
// ignored here too.
bool isSameOrInsideAsWritten(std::string_view path, std::string_view folder);

// True when both paths exist and lie on the same mounted file system (the
// same device), their links followed: a folder can then be moved from one
// to the other by renaming it.
bool onSameFileSystem(const std::string& a, const std::string& b);

// The path with every byte but the unreserved ones (letters, digits,
// "-._~") and "/" written as %XX: a file URL's path, a trash note's.
std::string percentEncodedPath(std::string_view path);

}  // namespace trimora::platform
