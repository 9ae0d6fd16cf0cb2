// How a folder search matches and orders names where the platform itself has
// no such search: "*" and "?" wildcards that ignore the case of ASCII
// letters, and the order of a Windows (NTFS) folder listing.
#ifndef COMMON_FOLDER_SEARCH_H_
#define COMMON_FOLDER_SEARCH_H_

#include <string>
#include <string_view>
#include <vector>

// "*" stands for any run of bytes, "?" for any one byte; ASCII letters are
// compared without regard to case, every other byte exactly.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// ASCII letters compared as capitals, ties broken by byte order.
bool ComesFirstInFolderSearch(std::string_view a, std::string_view b);

void SortInFolderSearchOrder(std::vector<std::string>& names);

#endif  // COMMON_FOLDER_SEARCH_H_
