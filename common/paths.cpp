#include "paths.h"

#include <utility>

#include "failure.h"
#include "platform.h"

namespace {

// A separator between folder names, as opposed to the ":" of a drive.
bool IsSlash(char c) { return c != ':' && platform::IsPathSeparator(c); }

std::string CurrentDirectoryOrRaise() {
  platform::Result<std::string> current = platform::CurrentDirectory();
  if (current.error) RaiseInOutError(current.error);
  return std::move(current.value);
}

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
  return platform::NormalizePath(CurrentDirectoryOrRaise() +
                                 platform::PathSeparator());
}

std::string DrivePart(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' && !IsSlash(path[0]))
    return std::string(path.substr(0, 2));
  if (path.size() < 2 || !IsSlash(path[0]) || !IsSlash(path[1])) return {};
  // Two separators, the server, one separator, the share.
  const auto next_slash = [path](size_t from) {
    while (from < path.size() && !IsSlash(path[from])) ++from;
    return from;
  };
  const size_t server_end = next_slash(2);
  if (server_end == path.size()) return std::string(path);
  return std::string(path.substr(0, next_slash(server_end + 1)));
}

std::string AbsolutePath(std::string_view path) {
  if (platform::IsAbsolutePath(path)) return std::string(path);
  // Where a separator in front is not absolute by itself (Windows), the path
  // starts at the root of the current folder's drive.
  if (!path.empty() && IsSlash(path[0])) {
    const std::string drive = DrivePart(CurrentDirectoryOrRaise());
    if (!drive.empty())
      return platform::NormalizePath(drive) + std::string(path);
  }
  return CurrentFolder() + std::string(path);
}
