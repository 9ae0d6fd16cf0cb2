// The input's text form, fed in two blocks cut anywhere (or line by line,
// each line cut anywhere): the check of the data lines must agree with the
// lines a model of the reading rules cuts (each valid UTF-8, some byte from
// 0x80 up), and the streaming UTF-16 decoder must give what converting all the
// units at once gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "input_text.h"
#include "utf.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

constexpr char kEndMark = 26;

// The data lines as the row loop reads them.
std::vector<std::string> ModelLines(std::string_view data) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < data.size() && data[at] != kEndMark) {
    std::string text;
    while (at < data.size()) {
      const char c = data[at++];
      if (c == '\n') break;
      if (c == '\r') continue;  // dropped, whether a break follows or not
      if (c == kEndMark) {
        while (at < data.size() && data[at] != kEndMark)
          if (data[at++] == '\n') break;
        break;
      }
      text += c;
    }
    lines.push_back(text);
  }
  return lines;
}

bool ModelSaysUtf8(std::string_view data) {
  bool beyond_ascii = false;
  for (const std::string& line : ModelLines(data)) {
    if (!utf::IsValidUtf8(line)) return false;
    beyond_ascii = beyond_ascii || !utf::IsAscii(line);
  }
  return beyond_ascii;
}

std::string WholeUtf16(std::string_view raw, bool big_endian) {
  std::u16string units;
  for (size_t i = 0; i + 1 < raw.size(); i += 2) {
    const auto a = static_cast<unsigned char>(raw[i]);
    const auto b = static_cast<unsigned char>(raw[i + 1]);
    units.push_back(
        static_cast<char16_t>(big_endian ? (a << 8) | b : (b << 8) | a));
  }
  std::string utf8 = utf::Utf16ToUtf8(units, utf::LoneSurrogate::kReplace);
  if (raw.size() % 2 != 0) utf::AppendUtf8(utf::kReplacement, &utf8);
  return utf8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1,
                               size - 1);
  const size_t cut = data[0] % (bytes.size() + 1);

  Utf8LinesCheck check;
  CheckBlock(check, bytes.substr(0, cut));
  CheckBlock(check, bytes.substr(cut));
  Check(LinesAreUtf8(check) == ModelSaysUtf8(bytes));
  Check(DataLinesAreUtf8(bytes) == LinesAreUtf8(check));

  // Fed line by line as a reader hands the text over, each line cut in two.
  Utf8LinesCheck by_lines;
  for (const std::string& line : ModelLines(bytes)) {
    const size_t half = cut % (line.size() + 1);
    CheckLineText(by_lines, std::string_view(line).substr(0, half));
    CheckLineText(by_lines, std::string_view(line).substr(half));
    CheckLineEnd(by_lines);
  }
  Check(LinesAreUtf8(by_lines) == ModelSaysUtf8(bytes));

  for (ByteForm form : {ByteForm::kUtf16Le, ByteForm::kUtf16Be}) {
    Utf16Decoder decoder = DecoderFor(form);
    std::string first = DecodeUtf16(decoder, bytes.substr(0, cut));
    Check(first.size() <= MostUtf8Bytes(cut));
    // The bound holds for every block, with whatever the one before left.
    const std::string second = DecodeUtf16(decoder, bytes.substr(cut));
    Check(second.size() <= MostUtf8Bytes(bytes.size() - cut));
    std::string text = first + second;
    text += FinishUtf16(decoder);
    Check(text == WholeUtf16(bytes, form == ByteForm::kUtf16Be));
    Check(utf::IsValidUtf8(text));
  }
  return 0;
}
