#include "table_page.h"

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

bool ClearPage(const std::string& path) {
  ClearTarget(path);
  if (!platform::ResetAttributesIfFileExists(path)) return true;
  platform::Result<platform::File> page = platform::OpenForAppend(path);
  if (page.error) return false;
  const bool emptied = !platform::TruncateFile(page.value);
  const bool closed = !page.value.Close();
  return emptied && closed;
}

bool AppendLine(const std::string& path, std::string_view line) {
  // One look tells whether the page is there and unlocks a read-only one:
  // this runs for every line.
  platform::Result<platform::File> page =
      platform::ResetAttributesIfFileExists(path)
          ? platform::OpenForAppend(path)
          : platform::CreateEmptyFile(path);
  if (page.error) return false;
  std::string bytes;
  bytes.reserve(line.size() + 2);
  bytes.append(line).append("\r\n");
  const platform::Result<std::int64_t> written =
      platform::WriteBytes(page.value, bytes);
  const bool closed = !page.value.Close();
  return !written.error && closed;
}

std::string PageDateText(const platform::Date& date,
                         std::string_view month_name) {
  char year[16];
  (void)std::snprintf(year, sizeof year, "%04d", date.year);
  std::string text = DecimalText(date.day) + " ";
  text.append(month_name).append(" ").append(year);
  return text;
}

std::string TodayText() {
  const platform::Date today = platform::LocalDate();
  return PageDateText(today, platform::LongMonthName(today.month));
}

std::vector<std::string> HeadLines(std::string_view date_text) {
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
          "charset=windows-1250\">",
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

std::string RowOpeningLine() { return Spaces(8) + "<TR HEIGHT=\"20\">"; }

std::string HeaderCellLine(std::string_view cell) {
  std::string line = Spaces(10) + "<TD ALIGN=\"center\" BGCOLOR=\"#CCCCCC\"><B>&nbsp;";
  line.append(cell).append("&nbsp;</B></TD>");
  return line;
}

std::string DataCellLine(std::string_view cell) {
  std::string line = Spaces(10) + "<TD>&nbsp;";
  line.append(cell).append("&nbsp;</TD>");
  return line;
}

std::string RowClosingLine() { return Spaces(8) + "</TR>"; }

std::vector<std::string> TailLines() {
  return {
      Spaces(4) + "</TABLE></FONT></CENTER>",
      Spaces(2) + "<!-- Tabela danych -->",
      "",
      "</BODY>",
      "</HTML>",
  };
}
