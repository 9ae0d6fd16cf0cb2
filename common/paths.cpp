#include "paths.h"

#include "failure.h"
#include "platform.h"

namespace {

// Position of the last separator, or npos.
size_t LastSeparator(std::string_view path) {
  for (size_t i = path.size(); i > 0; --i)
    if (platform::IsPathSeparator(path[i - 1])) return i - 1;
  return std::string_view::npos;
}

}  // namespace

std::string FolderPart(std::string_view path) {
  size_t sep = LastSeparator(path);
  return sep == std::string_view::npos ? std::string()
                                       : std::string(path.substr(0, sep + 1));
}

std::string ExtensionPart(std::string_view path) {
  size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return std::string();
  size_t sep = LastSeparator(path);
  if (sep != std::string_view::npos && sep > dot) return std::string();
  return std::string(path.substr(dot));
}

std::string CurrentFolder() {
  platform::Result<std::string> current = platform::CurrentDirectory();
  if (current.error) RaiseInOutError(current.error);
  return platform::NormalizePath(current.value + platform::PathSeparator());
}

std::string AbsolutePath(std::string_view path) {
  if (platform::IsAbsolutePath(path)) return std::string(path);
  return CurrentFolder() + std::string(path);
}
