// The form in which a path is handed to the Windows wide functions. Kept
// apart from the system calls so that the rule can be tested on any build:
// the caller supplies the path's full form (GetFullPathNameW's answer).
#ifndef COMMON_LONG_PATH_H_
#define COMMON_LONG_PATH_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace long_path {

// From this length on, the system wants the full path behind "\\?\" (a
// folder's own limit is 12 units below MAX_PATH, that of a file).
inline constexpr std::size_t kLongPath = 260 - 12;

// `given`: the path as the program has it; `full`: its full form. "/" reads
// as "\" in both. A path that stays short in full goes as given; a long one
// goes in full behind "\\?\" ("\\?\UNC\" for a network path, whose "\\"
// goes; "\\?\" instead of "\\.\"), which lifts the limit. A path already
// behind "\\?\" is taken as it stands: the system does not parse it.
std::u16string SystemPathForm(std::u16string_view given,
                              std::u16string_view full);

// Whether a full path names a device (NUL, CON, AUX, COM1...) rather than a
// file: the system turns such a name into "\\.\" and the device's name.
bool IsDevicePath(std::u16string_view full);

// Whether a path (UTF-8, "/" or "\\" between names) names a stream of a
// file: a colon after its drive part ("x.txt:s", "c:\\a\\x.txt:s"), so
// that what is written there goes into another file, unseen.
bool NamesAStream(std::string_view path);

}  // namespace long_path

#endif  // COMMON_LONG_PATH_H_
