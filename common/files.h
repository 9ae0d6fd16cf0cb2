// Replacing an output file.
#ifndef COMMON_FILES_H_
#define COMMON_FILES_H_

#include <string>
#include <system_error>

// Removes whatever file stands at the path, read-only or hidden ones too;
// reports nothing. Callers use it on their output path only.
void ClearTarget(const std::string& path);

// ClearTarget, telling what its last delete gave (empty: the file went), for
// a caller that must know whether what is left there refused to go.
std::error_code DeleteTarget(const std::string& path);

#endif  // COMMON_FILES_H_
