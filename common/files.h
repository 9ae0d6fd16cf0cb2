// Replacing an output file.
#ifndef COMMON_FILES_H_
#define COMMON_FILES_H_

#include <string>
#include <system_error>

// Removes whatever file stands at the path, read-only or hidden ones too.
// Callers use it on their output path only. Tells what its last delete gave
// (empty: the file went), for a caller that must know whether what is left
// there refused to go; most have no use for it.
std::error_code ClearTarget(const std::string& path);

#endif  // COMMON_FILES_H_
