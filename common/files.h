// Replacing an output file.
#ifndef COMMON_FILES_H_
#define COMMON_FILES_H_

#include <string>

// Removes whatever file stands at the path, read-only or hidden ones too;
// reports nothing. Callers use it on their output path only.
void ClearTarget(const std::string& path);

#endif  // COMMON_FILES_H_
