// The table page: its name, its fixed lines, and the line writer that builds
// it one line at a time.
#ifndef RUBRIK_TABLE_PAGE_H_
#define RUBRIK_TABLE_PAGE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"

// The input path without its extension, followed by ".htm".
std::string TablePagePath(std::string_view input_path);

// The page being written: its path, which file ClearPage left there and
// how many bytes this run has put into it, so that each line's open can
// tell the page from whatever may have taken its place since (another run's
// page, a link) and from a page that another writer has changed.
struct TablePage {
  std::string path;
  std::optional<platform::FileIdentity> made = std::nullopt;  // ClearPage's
  std::int64_t size = 0;
};

// Leaves an empty page at the path for the new lines and records it: a new
// file, made where the old one was deleted. An old page that refused to go
// is emptied instead, so new lines never follow old content; false when
// something still stands at the path that could not be emptied, or no page
// could be made there (then it must take no line).
bool ClearPage(TablePage& page);

// Adds `line` and CR LF to the end of the page; the file is opened and
// closed within the call. The line goes only into the file that ClearPage
// made, as this run left it: a page that has gone is not made again, and a
// symbolic link or another file at the path takes nothing. False when the
// line did not get written whole (the page gone or replaced, a missing
// folder, a full disk, a failed close...).
bool AppendLine(TablePage& page, std::string_view line);

// A cell line as it reaches the page: the fixed text before the cell, the
// cell itself (a view into the input line, never copied) and the fixed text
// after it.
struct CellLine {
  std::string_view before;
  std::string_view cell;
  std::string_view after;
};

// AppendLine of a cell line: its pieces reach the file in one write, without
// being joined into a copy first.
bool AppendCellLine(TablePage& page, const CellLine& line);

// "d mmmm yyyy": the day without a leading zero, the month's full name, the
// year in four digits.
std::string PageDateText(const platform::Date& date,
                         std::string_view month_name);

// Today's date as the page shows it, with the locale's month name in the
// page's charset.
std::string TodayText(platform::Charset charset);

// The word the page's Content-Type names its charset by.
std::string_view CharsetName(platform::Charset charset);

// Lines 1 to 15 of the page, from <HTML> to the opening of the table.
std::vector<std::string> HeadLines(
    std::string_view date_text,
    platform::Charset charset = platform::Charset::kWindows1250);

std::string_view RowOpeningLine();
CellLine HeaderCellLine(std::string_view cell);  // a cell of the first row
CellLine DataCellLine(std::string_view cell);    // a cell of a later row
std::string_view RowClosingLine();

// Lines 16 to 20, from the closing of the table to </HTML>.
std::vector<std::string> TailLines();

#endif  // RUBRIK_TABLE_PAGE_H_
