#include "files.h"

#include "platform.h"

void ClearTarget(const std::string& path) {
  platform::ResetAttributes(path);
  platform::RemoveFile(path);  // tried even when the reset failed
}
