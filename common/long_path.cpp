#include "long_path.h"

#include <algorithm>

namespace long_path {
namespace {

std::u16string WithBackslashes(std::u16string_view path) {
  std::u16string turned(path);
  std::replace(turned.begin(), turned.end(), u'/', u'\\');
  return turned;
}

bool StartsWith(std::u16string_view text, std::u16string_view start) {
  return text.substr(0, start.size()) == start;
}

}  // namespace

std::u16string SystemPathForm(std::u16string_view given,
                              std::u16string_view full) {
  std::u16string path = WithBackslashes(given);
  if (StartsWith(path, u"\\\\?\\")) return path;
  // A short relative path can still be long once the current folder is put
  // in front of it, so the full form decides.
  std::u16string whole = WithBackslashes(full);
  if (whole.size() < kLongPath) return path;
  if (StartsWith(whole, u"\\\\?\\")) return whole;
  if (StartsWith(whole, u"\\\\.\\")) return u"\\\\?\\" + whole.substr(4);
  if (StartsWith(whole, u"\\\\")) return u"\\\\?\\UNC\\" + whole.substr(2);
  return u"\\\\?\\" + whole;
}

bool IsDevicePath(std::u16string_view full) {
  return StartsWith(full, u"\\\\.\\") &&
         full.find(u'\\', 4) == std::u16string_view::npos;
}

bool NamesAStream(std::string_view path) {
  const auto slash = [](char c) { return c == '\\' || c == '/'; };
  // A "\\?\" or "\\.\" in front comes before a drive of its own.
  if (path.size() >= 4 && slash(path[0]) && slash(path[1]) &&
      (path[2] == '?' || path[2] == '.') && slash(path[3]))
    path.remove_prefix(4);
  const auto letter = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  };
  if (path.size() >= 2 && letter(path[0]) && path[1] == ':')
    path.remove_prefix(2);
  return path.find(':') != std::string_view::npos;
}

}  // namespace long_path
