// Splitting paths by the platform's separators.
#ifndef COMMON_PATHS_H_
#define COMMON_PATHS_H_

#include <string>
#include <string_view>

// Everything up to and including the last separator; empty when none.
std::string FolderPart(std::string_view path);

// From the last "." to the end, when no separator follows that dot;
// otherwise empty.
std::string ExtensionPart(std::string_view path);

// The current directory with one separator appended, normalised as paths are.
std::string CurrentFolder();

// The drive a full path starts on: "c:" of "c:\foto", "\\server\share" of
// a network path; empty when it names none.
std::string DrivePart(std::string_view path);

// `path` when the platform takes it as absolute; one that starts with a
// separator but is not absolute (Windows: "\foto") gets the current folder's
// drive in front, normalised as paths are; any other gets the current folder.
std::string AbsolutePath(std::string_view path);

#endif  // COMMON_PATHS_H_
