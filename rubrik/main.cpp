// rubrik: a table page made from a delimited text file, one row per line.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "console.h"
#include "failure.h"
#include "fields.h"
#include "line_reader.h"
#include "paths.h"
#include "platform.h"
#include "table_page.h"
#include "text.h"

namespace {

struct TableRun {
  std::string InputPath;
  std::string StartDir;
  TablePage Page;  // its path, and which file ClearPage left there
  std::string Separator;
  Count ColumnCount = 0;
  Count RowCount = 0;
  std::string CurrentLine;
  // The examination: the input's byte form, the page's charset, and the
  // shape of the first line, counted as it was read rather than held.
  InputText Input;
  bool PageIncomplete = false;  // some page line did not get written
  bool OldPageStays = false;    // neither deleted nor emptied: takes no line
};

static_assert(std::is_same_v<decltype(TableRun::ColumnCount), std::int64_t> &&
              std::is_same_v<decltype(TableRun::RowCount), std::int64_t>);

void WritePageLine(TableRun& run, std::string_view line) {
  if (run.OldPageStays) return;
  if (!AppendLine(run.Page, line)) run.PageIncomplete = true;
}

void WriteCellLine(TableRun& run, const CellLine& line) {
  if (run.OldPageStays) return;
  if (!AppendCellLine(run.Page, line)) run.PageIncomplete = true;
}

void WriteUsage() {
  console::WriteLine("BLAD -?Brak podanego pliku, jako parametru!");
  console::WriteBlankLine();
  console::WriteLine("Program nalezy wywolac z parametrem.");
  console::WriteLine("Na przyklad:");
  console::WriteLine("    rubrik.exe dane.txt");
  console::WaitForEnter();
}

// The page would take the input's place: clearing it would destroy the data
// before a single row is read.
bool PageIsTheInput(const TableRun& run) {
  if (run.Page.path == run.InputPath ||
      platform::SameFile(run.InputPath, run.Page.path))
    return true;
  // A file system that ignores case may still give each spelling of a name
  // an identity of its own (exFAT or FAT through FUSE). Two spellings that
  // both open a file are one file when the folder does not list them both:
  // a folder that tells case apart lists every file by its own spelling.
  // Only POSIX gets here: Windows folds both paths, so that two spellings
  // alike but for case are equal and were caught above. The look stays
  // here all the same: the run asks no platform which one it is.
  if (platform::LowerCase(run.Page.path) !=
          platform::LowerCase(run.InputPath) ||
      !platform::FileExists(run.Page.path))
    return false;
  const std::string folder = FolderPart(run.Page.path);
  auto listed = [&folder](std::string_view path) {
    return platform::FolderHasEntryNamed(folder, path.substr(folder.size()));
  };
  return !listed(run.Page.path) || !listed(run.InputPath);
}

void WriteRefusal(const TableRun& run) {
  console::WriteBlankLine();
  console::WriteLine("BLAD -?Tabela HTML zajelaby miejsce pliku z danymi " +
                     console::QuotedValue(run.InputPath));
  console::WriteLine(
      "       Plik z danymi musi miec inne rozszerzenie niz "
      "\".htm\", np. \".txt\".");
  console::WaitForEnter();
}

platform::Charset PageCharset(const TableRun& run) {
  return run.Input.utf8 ? platform::Charset::kUtf8
                        : platform::Charset::kWindows1250;
}

void WriteHead(TableRun& run) {
  const platform::Charset charset = PageCharset(run);
  for (const std::string& line : HeadLines(TodayText(charset), charset))
    WritePageLine(run, line);
}

void WriteRow(TableRun& run) {
  WritePageLine(run, RowOpeningLine());
  std::string_view rest = run.CurrentLine;  // what the cells before left
  for (Count cell = 0; cell < run.ColumnCount; ++cell) {
    std::string_view field = TrimView(TakeField(run.Separator, rest));
    WriteCellLine(
        run, run.RowCount == 1 ? HeaderCellLine(field) : DataCellLine(field));
  }
  WritePageLine(run, RowClosingLine());
}

// The dots line has no break of its own, so the message starts on a new one.
void WritePageFailure(const TableRun& run) {
  console::WriteBlankLine();
  console::WriteLine("BLAD -?Nie udalo sie zapisac tabeli HTML w pliku " +
                     console::QuotedValue(run.Page.path));
  console::WriteLine("       Strona nie powstala albo jest niepelna.");
  console::WaitForEnter();
}

int RunTable() {
  TableRun run;
  console::WriteBanner("Siatkon", "2.4", "2012-01-30");
  console::WriteLine("Informacja: Program pobiera dane z pliku tekstowego.");
  console::WriteBlankLine();
  console::WriteBlankLine();

  run.InputPath = platform::NormalizePath(platform::FirstArgument());
  if (!platform::FileExists(run.InputPath)) {
    WriteUsage();
    return 0;
  }

  console::WriteLine("Program uruchomiono z katalogu:");
  run.StartDir = CurrentFolder();
  console::WriteLine(console::QuotedValue(run.StartDir));
  console::WriteBlankLine();
  console::WriteLine(
      "Program mozna przerwac w dowolnym momencie, przez "
      "klikniecie na przycisku \"X\".");
  console::WriteBlankLine();
  console::WriteLine("Odczytuje dane z pliku tekstowego " +
                     console::QuotedValue(run.InputPath));
  run.Page.path = TablePagePath(run.InputPath);
  run.Input = ExamineInput(run.InputPath);
  run.Separator = SeparatorOf(run.Input.first_line);
  console::WriteBlankLine();
  console::WriteLine("Wykryty separator tekstu to znak " +
                     console::QuotedValue(run.Separator));
  run.ColumnCount = ColumnsOf(run.Input.first_line, run.Separator);
  console::WriteBlankLine();
  console::WriteLine("Ilosc kolumn w tabeli: " + DecimalText(run.ColumnCount) +
                     ".");
  console::WriteBlankLine();
  console::WriteLine("Tabela HTML zostanie zapisana w pliku " +
                     console::QuotedValue(run.Page.path));
  // A page in a stream of the input (Windows: "x.txt:s") would hide inside it.
  if (PageIsTheInput(run) || platform::NamesAStream(run.InputPath)) {
    WriteRefusal(run);
    return 0;
  }
  console::WriteText("Generuje tabele HTML, prosze czekac.");
  console::Flush();

  if (!ClearPage(run.Page)) {
    run.OldPageStays = true;
    run.PageIncomplete = true;
  }
  WriteHead(run);

  run.RowCount = 0;
  LineReader reader = OpenExaminedInput(run.InputPath, run.Input);
  while (!AtEndOfData(reader)) {
    ReadNextLineInto(reader, run.CurrentLine);
    if (TrimView(run.CurrentLine).empty()) continue;
    ++run.RowCount;
    WriteRow(run);
    console::WriteText(".");
    console::Flush();
  }
  CloseLineReader(reader);

  for (const std::string& line : TailLines()) WritePageLine(run, line);
  if (run.PageIncomplete) {
    WritePageFailure(run);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return RunMainFlow(argc, argv, RunTable); }
