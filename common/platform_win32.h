// What the Windows platform files share, and what the Windows tests reach
// that is no part of platform.h: the conversions at the seam, handles,
// errors and the form of a path for the W functions. Texts are UTF-8 above
// the seam; they become UTF-16 right before a call and UTF-8 again right
// after it. Only bytes that leave for a redirected stream are put into a
// code page: the ANSI one for standard output, the OEM one for the failure
// report.
#ifndef COMMON_PLATFORM_WIN32_H_
#define COMMON_PLATFORM_WIN32_H_

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform.h"

namespace platform {

// ---- Texts at the seam -----------------------------------------------------

// UTF-8 to UTF-16 and back (common/utf.h): a lone surrogate of a name keeps
// a form of its own, so that every name the system gives goes back to it.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// The text in a code page; a character it lacks becomes its best fit or "?".
std::string ToCodePage(std::string_view utf8, UINT code_page);
std::string FromCodePage(std::string_view bytes, UINT code_page);
std::string ToOemCodePage(std::string_view utf8);
std::string ToAnsiCodePage(std::string_view utf8);

// ---- Handles and errors ----------------------------------------------------

// A File keeps its handle as a number, so that platform.h needs no
// <windows.h>; this is the one way back.
inline HANDLE ToHandle(std::intptr_t native) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the number came from a HANDLE
  return reinterpret_cast<HANDLE>(native);
}

inline HANDLE AsHandle(const File& file) { return ToHandle(file.native()); }

inline std::error_code Win32Error(DWORD code) {
  return {static_cast<int>(code), std::system_category()};
}

inline std::error_code LastError() { return Win32Error(GetLastError()); }

inline bool StartsWith(std::wstring_view text, std::wstring_view start) {
  return text.substr(0, start.size()) == start;
}

// Calls `fill(buffer, size)` until the answer fits: `fill` gives the length
// it wrote (without the closing NUL), the size it needs when the buffer is
// too small (or the whole buffer's size, as GetModuleFileNameW does), or 0
// when it failed. Nothing when it failed.
template <typename Fill>
std::optional<std::wstring> ReadGrowing(Fill fill) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (got == 0) return std::nullopt;
    if (got < buffer.size()) {
      buffer.resize(got);
      return buffer;
    }
    // The answer grew in between, or the buffer was cut: more room.
    buffer.resize(std::max<size_t>(got, buffer.size() * 2));
  }
}

// Reads once; 0 at the end, which a pipe whose writer has gone also is.
Result<std::int64_t> ReadOnce(HANDLE handle, char* buffer, std::int64_t size);

// Writes all bytes: how many got there, and what stopped the rest.
Result<std::int64_t> WriteAll(HANDLE handle, std::string_view bytes);

// ---- Paths at the seam -----------------------------------------------------

// The full form of a path (GetFullPathNameW); the path itself when the
// system gives none.
std::wstring FullPath(const std::wstring& path);

// A path as the W functions take it (common/long_path.h). The text above the
// seam never sees this form.
std::wstring SystemPath(std::string_view path);

// Whether a path names a device (NUL, CON, AUX, COM1...) rather than a file:
// the system turns such a name into "\\.\" and the device's name.
bool IsDeviceName(const std::wstring& system_path);

}  // namespace platform

#endif  // COMMON_PLATFORM_WIN32_H_
