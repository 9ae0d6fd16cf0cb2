#include "input_text.h"

#include <cstdint>
#include <cstring>

#include "utf.h"

namespace {

constexpr char kEndMark = 26;

char16_t Unit(char first, char second, bool big_endian) {
  const auto a = static_cast<unsigned char>(first);
  const auto b = static_cast<unsigned char>(second);
  return static_cast<char16_t>(big_endian ? (a << 8) | b : (b << 8) | a);
}

void Decide(Utf8LinesCheck& check, bool invalid) {
  check.invalid = invalid;
  check.place = Utf8LinesCheck::Place::kDecided;
}

// Bytes of a line that hold no CR, LF or end mark. A sequence cut by the
// end of `bytes` is kept until the next bytes of the same line complete it.
void CheckLineBytes(Utf8LinesCheck& check, std::string_view bytes) {
  std::size_t at = 0;
  if (check.pending_size > 0) {
    const std::size_t length = utf::SequenceLength(check.pending[0]);
    while (check.pending_size < length && at < bytes.size())
      check.pending[check.pending_size++] = bytes[at++];
    if (check.pending_size < length) return;
    char32_t cp = 0;
    const std::string_view sequence(check.pending, check.pending_size);
    check.pending_size = 0;
    if (utf::DecodeAt(sequence, 0, &cp) != length || utf::IsHighSurrogate(cp) ||
        utf::IsLowSurrogate(cp))
      return Decide(check, true);
  }
  while (at < bytes.size()) {
    // Plain ASCII goes 32 bytes at a time.
    std::uint64_t words[4];
    if (bytes.size() - at >= sizeof words) {
      std::memcpy(words, bytes.data() + at, sizeof words);
      if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080u) ==
          0) {
        at += sizeof words;
        continue;
      }
    }
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    check.beyond_ascii = true;
    const std::size_t length = utf::SequenceLength(bytes[at]);
    if (length == 0) return Decide(check, true);
    if (at + length > bytes.size()) {
      for (; at < bytes.size(); ++at)
        check.pending[check.pending_size++] = bytes[at];
      return;
    }
    char32_t cp = 0;
    if (utf::DecodeAt(bytes, at, &cp) != length || utf::IsHighSurrogate(cp) ||
        utf::IsLowSurrogate(cp))
      return Decide(check, true);
    at += length;
  }
}

// A line ends: a sequence still waiting for its bytes never gets them.
void EndLine(Utf8LinesCheck& check, Utf8LinesCheck::Place next) {
  if (check.pending_size > 0) return Decide(check, true);
  check.place = next;
}

bool IsSpecial(char c) { return c == '\n' || c == '\r' || c == kEndMark; }

}  // namespace

ByteForm ByteFormOf(std::string_view start) {
  if (start.substr(0, 3) == "\xEF\xBB\xBF") return ByteForm::kUtf8Marked;
  if (start.substr(0, 2) == "\xFF\xFE") return ByteForm::kUtf16Le;
  if (start.substr(0, 2) == "\xFE\xFF") return ByteForm::kUtf16Be;
  return ByteForm::kAsStored;
}

std::size_t MarkLength(ByteForm form) {
  switch (form) {
    case ByteForm::kUtf8Marked: return 3;
    case ByteForm::kUtf16Le:
    case ByteForm::kUtf16Be: return 2;
    case ByteForm::kAsStored: break;
  }
  return 0;
}

bool IsUtf16(ByteForm form) {
  return form == ByteForm::kUtf16Le || form == ByteForm::kUtf16Be;
}

Utf16Decoder DecoderFor(ByteForm form) {
  Utf16Decoder decoder;
  decoder.big_endian = form == ByteForm::kUtf16Be;
  return decoder;
}

std::string DecodeUtf16(Utf16Decoder& decoder, std::string_view raw) {
  std::u16string units;
  units.reserve(raw.size() / 2 + 2);
  if (decoder.high != 0) units.push_back(decoder.high);
  decoder.high = 0;
  std::size_t at = 0;
  if (decoder.has_odd_byte && !raw.empty()) {
    units.push_back(Unit(decoder.odd_byte, raw[0], decoder.big_endian));
    decoder.has_odd_byte = false;
    at = 1;
  }
  for (; at + 1 < raw.size(); at += 2)
    units.push_back(Unit(raw[at], raw[at + 1], decoder.big_endian));
  if (at < raw.size()) {
    decoder.has_odd_byte = true;
    decoder.odd_byte = raw[at];
  }
  const std::size_t complete = utf::CompleteUnits(units);
  if (complete < units.size()) decoder.high = units.back();
  return utf::Utf16ToUtf8(std::u16string_view(units).substr(0, complete),
                          utf::LoneSurrogate::kReplace);
}

std::string FinishUtf16(Utf16Decoder& decoder) {
  std::string rest;
  if (decoder.high != 0) utf::AppendUtf8(utf::kReplacement, &rest);
  if (decoder.has_odd_byte) utf::AppendUtf8(utf::kReplacement, &rest);
  decoder.high = 0;
  decoder.has_odd_byte = false;
  return rest;
}

std::size_t MostUtf8Bytes(std::size_t raw_size) {
  // Every unit gives at most three bytes (a pair four for its two), and a
  // unit may be made of a byte held from before.
  return 3 * ((raw_size + 1) / 2 + 1);
}

void CheckBlock(Utf8LinesCheck& check, std::string_view bytes) {
  using Place = Utf8LinesCheck::Place;
  std::size_t at = 0;
  while (at < bytes.size() && check.place != Place::kDecided) {
    if (check.place == Place::kSkipping) {
      // The rest of a line cut by an end mark: up to its LF, or up to a
      // further end mark, which then stands at a line's start.
      const char c = bytes[at];
      if (c == kEndMark) {
        check.place = Place::kLineStart;
        continue;
      }
      ++at;
      if (c == '\n') check.place = Place::kLineStart;
      continue;
    }
    std::size_t stop = at;
    while (stop < bytes.size() && !IsSpecial(bytes[stop])) ++stop;
    if (stop > at) {
      check.place = Place::kInLine;
      CheckLineBytes(check, bytes.substr(at, stop - at));
      at = stop;
      continue;
    }
    const char c = bytes[at++];
    if (c == '\r') {
      check.place = Place::kInLine;  // dropped, whether a break follows or not
    } else if (c == '\n') {
      EndLine(check, Place::kLineStart);
    } else if (check.place == Place::kLineStart) {
      Decide(check, check.invalid);  // the end mark ends the data
    } else {
      EndLine(check, Place::kSkipping);
    }
  }
}

void CheckLineText(Utf8LinesCheck& check, std::string_view text) {
  if (check.place == Utf8LinesCheck::Place::kDecided) return;
  check.place = Utf8LinesCheck::Place::kInLine;
  CheckLineBytes(check, text);
}

void CheckLineEnd(Utf8LinesCheck& check) {
  if (check.place == Utf8LinesCheck::Place::kDecided) return;
  EndLine(check, Utf8LinesCheck::Place::kLineStart);
}

bool CheckIsDecided(const Utf8LinesCheck& check) {
  return check.place == Utf8LinesCheck::Place::kDecided;
}

bool LinesAreUtf8(const Utf8LinesCheck& check) {
  return !check.invalid && check.pending_size == 0 && check.beyond_ascii;
}

bool DataLinesAreUtf8(std::string_view bytes) {
  Utf8LinesCheck check;
  CheckBlock(check, bytes);
  return LinesAreUtf8(check);
}
