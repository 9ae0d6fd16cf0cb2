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

// `path` when the platform takes it as absolute, else prefixed with the
// current folder.
std::string AbsolutePath(std::string_view path);

#endif  // COMMON_PATHS_H_
