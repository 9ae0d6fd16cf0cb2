#include "files.h"

#include "platform.h"

void ClearTarget(const std::string& path) {
  // Deleting first spares the attribute reset wherever the file goes at
  // once or is not there at all; the end is the same as resetting first.
  int error = 0;
  if (platform::RemoveFile(path, &error)) return;
  const int code = platform::InOutErrorCode(error);
  if (code == 2 || code == 3) return;  // nothing there to remove
  platform::ResetAttributes(path);
  platform::RemoveFile(path, &error);  // tried even when the reset failed
}
