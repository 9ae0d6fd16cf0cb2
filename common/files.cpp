#include "files.h"

#include "failure.h"
#include "platform.h"

void ClearTarget(const std::string& path) {
  // Deleting first spares the attribute reset wherever the file goes at
  // once or is not there at all; the end is the same as resetting first.
  const std::error_code error = platform::RemoveFile(path);
  if (!error) return;
  const int code = platform::InOutErrorCode(error);
  if (code == in_out_code::kFileNotFound || code == in_out_code::kPathNotFound)
    return;  // nothing there to remove
  // Both steps are tried whatever the other gave; neither is reported.
  (void)platform::ResetAttributes(path);
  (void)platform::RemoveFile(path);
}
