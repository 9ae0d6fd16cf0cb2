// Windows: texts at the seam (UTF-8 and UTF-16, the code pages of redirected
// streams) and the system's lower-case mapping.
#include <string>

#include "platform_win32.h"
#include "text.h"
#include "utf.h"

namespace platform {

std::wstring Widen(std::string_view utf8) {
  const std::u16string wide = utf::Utf8ToUtf16(utf8);
  return std::wstring(wide.begin(), wide.end());
}

std::string Narrow(std::wstring_view wide) {
  return utf::Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
}

std::string ToCodePage(std::string_view utf8, UINT code_page) {
  if (utf::IsAscii(utf8)) return std::string(utf8);
  // No code page here holds a character beyond U+FFFF, and its two UTF-16
  // units would each become a "?" of their own.
  std::wstring wide;
  for (wchar_t unit : Widen(utf8)) {
    if (utf::IsLowSurrogate(static_cast<char32_t>(unit)) && !wide.empty() &&
        utf::IsHighSurrogate(static_cast<char32_t>(wide.back())))
      wide.back() = L'?';
    else
      wide += unit;
  }
  const int length = static_cast<int>(wide.size());
  const int size = WideCharToMultiByte(code_page, 0, wide.data(), length,
                                       nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string(utf8);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(code_page, 0, wide.data(), length, bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

std::string FromCodePage(std::string_view bytes, UINT code_page) {
  if (utf::IsAscii(bytes)) return std::string(bytes);
  const int length = static_cast<int>(bytes.size());
  const int size =
      MultiByteToWideChar(code_page, 0, bytes.data(), length, nullptr, 0);
  if (size <= 0) return std::string(bytes);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), length, wide.data(), size);
  return Narrow(wide);
}

std::string ToOemCodePage(std::string_view utf8) {
  return ToCodePage(utf8, CP_OEMCP);
}

std::string ToAnsiCodePage(std::string_view utf8) {
  return ToCodePage(utf8, CP_ACP);
}

namespace {

std::wstring FoldedWide(std::wstring text) {
  if (!text.empty())
    CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

}  // namespace

// The system's Unicode mapping, one UTF-16 unit at a time; a byte that
// starts no UTF-8 sequence stays as it is.
std::string LowerCase(std::string_view text) {
  if (utf::IsAscii(text)) return FoldWindows1250(text);  // A-Z only, quickly
  std::string folded;
  folded.reserve(text.size());
  size_t run = 0;  // start of the well-formed stretch not yet folded
  const auto fold_run = [&](size_t end) {
    if (end > run)
      folded += Narrow(FoldedWide(Widen(text.substr(run, end - run))));
  };
  for (size_t at = 0; at < text.size();) {
    char32_t cp = 0;
    const size_t length = utf::DecodeAt(text, at, &cp);
    if (length == 0) {
      fold_run(at);
      folded.push_back(text[at]);
      run = ++at;
    } else {
      at += length;
    }
  }
  fold_run(text.size());
  return folded;
}

// The file system ignores case, so paths and names are folded like any text.
std::string NormalizePath(std::string_view path) { return NormalizeArg(path); }

}  // namespace platform
