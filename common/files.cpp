#include "files.h"

#include "platform.h"

std::error_code ClearTarget(const std::string& path) {
  // Deleting first spares the attribute reset wherever the file goes at
  // once or is not there at all; the end is the same as resetting first.
  const std::error_code error = platform::RemoveFile(path);
  // Only a refusal can be mended by the reset (a read-only file on Windows).
  // Anything else (nothing there, a link left standing) is left as it is:
  // the attributes set through a link would be those of its target.
  if (!error || !platform::IsAccessRefused(error)) return error;
  // Both steps are tried whatever the other gave.
  (void)platform::ResetAttributes(path);
  return platform::RemoveFile(path);
}
