#include "table_page.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "console.h"
#include "files.h"
#include "paths.h"
#include "text.h"

std::string TablePagePath(std::string_view input_path) {
  const std::string ext = ExtensionPart(input_path);
  std::string page(input_path.substr(0, input_path.size() - ext.size()));
  return page + ".htm";
}

namespace {

// An open that was refused is tried once more after the attribute reset: a
// read-only page must still take its line. The usual open costs one call.
template <typename Open>
platform::Result<platform::File> OpenPage(const std::string& path, Open open) {
  platform::Result<platform::File> page = open(path);
  if (!page.error || !platform::IsAccessRefused(page.error)) return page;
  // The second open tells whether the reset helped.
  (void)platform::ResetAttributes(path);
  return open(path);
}

constexpr std::string_view kLineBreak = "\r\n";

// One line from its pieces, the line break among them: one open, one look
// at the file opened (that it is still this run's page), one write and one
// close. The open answers the existence test itself.
bool AppendPieces(TablePage& page, std::span<const std::string_view> pieces) {
  if (!page.made) return false;
  platform::Result<platform::File> file =
      OpenPage(page.path, [&page](const std::string& path) {
        return platform::OpenSameForAppend(path, *page.made, page.size);
      });
  if (file.error) return false;
  const platform::Result<std::int64_t> written =
      platform::WriteGather(file.value, pieces);
  page.size += written.value;
  const bool closed = !file.value.Close();
  return !written.error && closed;
}

// Records which file the page is, then closes it.
bool RecordAndClose(TablePage& page, platform::File& file) {
  const platform::Result<platform::FileIdentity> made =
      platform::IdentityOf(file);
  if (!made.error) page.made = made.value;
  page.size = 0;
  const bool closed = !file.Close();
  return !made.error && closed;
}

}  // namespace

bool ClearPage(TablePage& page) {
  const std::error_code kept = ClearTarget(page.path);
  if (!kept || platform::IsNothingThere(kept)) {
    // Made by the create that refuses whatever stands at the path, a link
    // included, so that the file the lines then look for is one this run
    // made: what appears there after the delete is someone else's.
    platform::Result<platform::File> file = platform::CreateNewFile(page.path);
    return !file.error && RecordAndClose(page, file.value);
  }
  // An old page that refused to go (an immutable folder, a file in use) is
  // emptied instead; what cannot be emptied either keeps what it holds.
  // Anything else left standing (a link) takes no line.
  if (!platform::IsAccessRefused(kept) && !platform::IsInUse(kept))
    return false;
  platform::Result<platform::File> file =
      OpenPage(page.path, platform::OpenForAppend);
  if (file.error) return false;
  const bool emptied = !platform::TruncateFile(file.value);
  return RecordAndClose(page, file.value) && emptied;
}

bool AppendLine(TablePage& page, std::string_view line) {
  const std::array<std::string_view, 2> pieces = {line, kLineBreak};
  return AppendPieces(page, pieces);
}

bool AppendCellLine(TablePage& page, const CellLine& line) {
  const std::array<std::string_view, 4> pieces = {line.before, line.cell,
                                                  line.after, kLineBreak};
  return AppendPieces(page, pieces);
}

std::string PageDateText(const platform::Date& date,
                         std::string_view month_name) {
  char year[16];
  (void)std::snprintf(year, sizeof year, "%04d", date.year);
  std::string text = DecimalText(date.day) + " ";
  text.append(month_name).append(" ").append(year);
  return text;
}

std::string TodayText(platform::Charset charset) {
  const platform::Date today = platform::LocalDate();
  return PageDateText(today, platform::LongMonthName(today.month, charset));
}

std::string_view CharsetName(platform::Charset charset) {
  return charset == platform::Charset::kUtf8 ? "utf-8" : "windows-1250";
}

std::vector<std::string> HeadLines(std::string_view date_text,
                                   platform::Charset charset) {
  const std::string credit = kAuthorCredit;
  return {
      "<HTML>",
      "<!-- Kratel 2.4 -->",
      "<!-- " + credit + " -->",
      "<!-- Data wykonania strony: " + std::string(date_text) + "r. -->",
      "<HEAD>",
      Spaces(2) + "<META HTTP-EQUIV=\"Content-Language\" CONTENT=\"pl\">",
      Spaces(2) +
          "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
          "charset=" +
          std::string(CharsetName(charset)) + "\">",
      Spaces(2) + "<TITLE>Tabela danych</TITLE>",
      "</HEAD>",
      "<BODY BGCOLOR=\"white\">",
      "",
      Spaces(2) + "<!-- Tabela danych -->",
      Spaces(2) + "<BR><BR>",
      Spaces(2) + "<CENTER><FONT FACE=\"Verdana\" COLOR =\"black\" SIZE=\"3\">",
      Spaces(4) +
          "<TABLE BORDER=\"1\" STYLE=\"border-collapse: collapse\" "
          "BORDERCOLOR=\"black\" BGCOLOR=\"white\">",
  };
}

std::string_view RowOpeningLine() {
  static const std::string line = Spaces(8) + "<TR HEIGHT=\"20\">";
  return line;
}

CellLine HeaderCellLine(std::string_view cell) {
  static const std::string before =
      Spaces(10) + "<TD ALIGN=\"center\" BGCOLOR=\"#CCCCCC\"><B>&nbsp;";
  return {before, cell, "&nbsp;</B></TD>"};
}

CellLine DataCellLine(std::string_view cell) {
  static const std::string before = Spaces(10) + "<TD>&nbsp;";
  return {before, cell, "&nbsp;</TD>"};
}

std::string_view RowClosingLine() {
  static const std::string line = Spaces(8) + "</TR>";
  return line;
}

std::vector<std::string> TailLines() {
  return {
      Spaces(4) + "</TABLE></FONT></CENTER>",
      Spaces(2) + "<!-- Tabela danych -->",
      "",
      "</BODY>",
      "</HTML>",
  };
}
