#include "slide_page.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <system_error>
#include <utility>

#include "console.h"
#include "failure.h"
#include "page_name.h"
#include "paths.h"
#include "text.h"

namespace {

// Written digit by digit: a formatted print costs more than the rest of
// the page's lines together.
std::string IsoDate(const platform::Date& date) {
  auto two_digits = [](int value) {
    return std::string{static_cast<char>('0' + value / 10 % 10),
                       static_cast<char>('0' + value % 10)};
  };
  return PadLeftZeros(4, DecimalText(date.year)) + '-' +
         two_digits(date.month) + '-' + two_digits(date.day);
}

// The bytes a URL parser takes as they are in a relative path, whatever
// comes before or after them: letters, digits and the marks that are neither
// separators, nor a scheme's colon, nor stripped, nor read as "/".
bool PassesUnencodedInUrl(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
      (c >= '0' && c <= '9'))
    return true;
  switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    case '!':
    case '$':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case '@': return true;
    default: return false;
  }
}

// The first line of every slide page, the same whatever the page shows.
const std::string& SlidePageStart() {
  static const std::string start =
      std::string("<HTML><HEAD><TITLE>Lumetta 1.5 ") + kAuthorCredit +
      "</TITLE>\r\n";
  return start;
}

}  // namespace

std::string ImageSourceValue(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string value;
  value.reserve(name.size() * 3);
  for (char c : name) {
    if (PassesUnencodedInUrl(c)) {
      value += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      value += '%';
      value += kHex[byte >> 4];
      value += kHex[byte & 15];
    }
  }
  return value;
}

std::string ImageTitleValue(std::string_view name) {
  std::string value;
  value.reserve(name.size());
  for (char c : name) {
    switch (c) {
      case '&': value += "&amp;"; break;
      case '"': value += "&quot;"; break;
      case '<': value += "&lt;"; break;
      case '>': value += "&gt;"; break;
      case '\t': value += "&#9;"; break;
      case '\n': value += "&#10;"; break;
      case '\r': value += "&#13;"; break;
      default: value += c;
    }
  }
  return value;
}

namespace {

// One page line: its indent, its pieces, the line break.
void AppendPageLine(std::string& page, int indent,
                    std::initializer_list<std::string_view> pieces) {
  page.append(static_cast<size_t>(indent), ' ');
  for (std::string_view piece : pieces) page.append(piece);
  page.append("\r\n");
}

// The runs of lines that every page shares, made once: a page is built per
// picture, and one copy of a run costs a fraction of its pieces appended.
struct FixedRuns {
  std::string AfterStart;    // lines 2 and 3
  std::string AfterDate;     // lines 5 and 6
  std::string AfterRefresh;  // lines 8 to 10
  std::string AfterGallery;  // lines 13 to 15
  std::string AfterPicture;  // lines 17 to 22
};

const FixedRuns& Fixed() {
  static const FixedRuns runs = [] {
    FixedRuns r;
    AppendPageLine(r.AfterStart, 0, {"<!-- Lumetta 1.5 -->"});
    AppendPageLine(r.AfterStart, 0, {"<!-- ", kAuthorCredit, " -->"});
    AppendPageLine(r.AfterDate, 0,
                   {"<META HTTP-EQUIV=\"Content-Language\" CONTENT=\"pl\">"});
    AppendPageLine(r.AfterDate, 0,
                   {"<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                    "charset=utf-8\">"});
    AppendPageLine(r.AfterRefresh, 0, {"</HEAD><BODY BGCOLOR=\"black\">"});
    AppendPageLine(r.AfterRefresh, 0, {"<CENTER><TABLE BORDER=\"0\">"});
    AppendPageLine(r.AfterRefresh, 15, {"<TR><TD WIDTH=\"10\">&nbsp;</TD>"});
    AppendPageLine(
        r.AfterGallery, 59,
        {"<FONT FACE=\"Verdana\" SIZE=\"3\" COLOR=\"red\"><B>X</B>&nbsp;<FONT "
         "COLOR=\"#C0C0C0\">Zamknij</FONT></FONT></A>&nbsp;</TD>"});
    AppendPageLine(r.AfterGallery, 19, {"<TD WIDTH=\"10\">&nbsp;</TD></TR>"});
    AppendPageLine(r.AfterGallery, 15, {"<TR><TD WIDTH=\"10\">&nbsp;</TD>"});
    AppendPageLine(r.AfterPicture, 19, {"<TD WIDTH=\"10\">&nbsp;</TD></TR>"});
    AppendPageLine(r.AfterPicture, 15, {"<TR><TD WIDTH=\"10\">&nbsp;</TD>"});
    AppendPageLine(r.AfterPicture, 19, {"<TD COLSPAN=\"2\">&nbsp;</TD>"});
    AppendPageLine(r.AfterPicture, 19, {"<TD WIDTH=\"10\">&nbsp;</TD></TR>"});
    AppendPageLine(r.AfterPicture, 8, {"</TABLE></CENTER>"});
    AppendPageLine(r.AfterPicture, 0, {"</BODY></HTML>"});
    return r;
  }();
  return runs;
}

}  // namespace

std::string SlidePageText(const SlidePageValues& v) {
  // The page grows in one buffer: the shared runs are copied whole, and only
  // the lines that carry a value are put together.
  const FixedRuns& fixed = Fixed();
  std::string page;
  page.reserve(1536);
  page.append(SlidePageStart());
  page.append(fixed.AfterStart);
  AppendPageLine(page, 0,
                 {"<!-- Data wykonania strony: ", IsoDate(v.Date), " -->"});
  page.append(fixed.AfterDate);
  AppendPageLine(page, 0,
                 {"<META HTTP-EQUIV=\"refresh\" CONTENT=\"", v.DelaySeconds,
                  "; URL=", v.NextPageName, "\">"});
  page.append(fixed.AfterRefresh);
  AppendPageLine(
      page, 19,
      {"<TD WIDTH=\"160\" ALIGN=\"left\">&nbsp;<FONT FACE=\"Verdana\" "
       "SIZE=\"3\" COLOR=\"#C0C0C0\">",
       v.PictureNumber, "&nbsp;/&nbsp;", v.PictureCount, "</FONT>&nbsp;</TD>"});
  AppendPageLine(
      page, 19,
      {"<TD WIDTH=\"160\" ALIGN=\"right\">&nbsp;<A STYLE=\"text-decoration: "
       "none\" HREF=\"",
       v.GalleryPage, "\">"});
  page.append(fixed.AfterGallery);
  AppendPageLine(
      page, 19,
      {"<TD COLSPAN=\"2\" WIDTH=\"320\" ALIGN=\"center\"><IMG SRC=\"",
       ImageSourceValue(v.ImageName), "\" TITLE=\"Nazwa pliku:&nbsp;",
       ImageTitleValue(v.ImageName), "\"></TD>"});
  page.append(fixed.AfterPicture);
  return page;
}

namespace {

// Turns the page's name from `name_at` on into its draft's name.
void MakeDraftName(std::string& name, size_t name_at, std::string_view owner,
                   int attempt) {
  std::replace(name.begin() + static_cast<std::ptrdiff_t>(name_at), name.end(),
               '.', '_');
  name += '_';
  name += owner;
  if (attempt > 0) {
    name += '_';
    name += std::to_string(attempt);
  }
  name += '~';
}

}  // namespace

std::string DraftName(std::string_view page_name, std::uint64_t owner,
                      int attempt) {
  std::string name(page_name);
  MakeDraftName(name, 0, std::to_string(owner), attempt);
  return name;
}

std::optional<std::uint64_t> DraftOwner(std::string_view name) {
  size_t at = 0;
  // How many digits follow from `at` on, which it passes.
  auto digits = [&name, &at] {
    const size_t begin = at;
    while (at < name.size() && name[at] >= '0' && name[at] <= '9') ++at;
    return at - begin;
  };
  auto literal = [&name, &at](std::string_view text) {
    if (name.substr(at, text.size()) != text) return false;
    at += text.size();
    return true;
  };
  if (!literal("ani") || digits() < 4 || !literal("_htm_")) return std::nullopt;
  const size_t owner_begin = at;
  const size_t owner_digits = digits();
  if (owner_digits == 0 || owner_digits > 19) return std::nullopt;
  if (literal("_")) {
    const size_t attempt_digits = digits();
    if (attempt_digits == 0 || attempt_digits > 9) return std::nullopt;
  }
  if (!literal("~") || at != name.size()) return std::nullopt;
  std::uint64_t owner = 0;
  const char* first = name.data() + owner_begin;
  (void)std::from_chars(first, first + owner_digits, owner);
  return owner;
}

bool StartsAsASlidePage(std::string_view start) {
  const std::string& page_start = SlidePageStart();
  return start.size() <= page_start.size()
             ? std::string_view(page_start).substr(0, start.size()) == start
             : start.substr(0, page_start.size()) == page_start;
}

namespace {

// A run that finds this many names taken gives up with the last answer.
constexpr int kDraftNameTries = 100;

std::string CreateFailureText(const std::string& page_path,
                              std::error_code error) {
  return "Cannot create file \"" + AbsolutePath(page_path) + "\". " +
         platform::SystemErrorText(error);
}

// The page as it goes to disk: where, and its bytes.
struct PreparedPage {
  std::string Path;
  std::string Text;
};

PreparedPage PreparePage(const SlideRequest& slide) {
  const std::string delay = NormalizeArg(slide.DelaySeconds);
  const std::string next_page = NormalizeArg(slide.NextPageName);
  // A found name is used as found: trimming or folding it could name
  // another file.
  return {platform::NormalizePath(slide.PagePath),
          SlidePageText({delay, next_page, slide.ImageName, slide.GalleryPage,
                         slide.PictureNumber, slide.PictureCount,
                         platform::LocalDate()})};
}

struct MadeDraft {
  int attempt = 0;
  std::string path;
  platform::File file;
  std::error_code error;
};

// The draft of the page at `page_path`, beside it. Made twice a page, in
// one piece.
std::string DraftPath(std::string_view page_path, int attempt) {
  static const std::string owner = std::to_string(platform::ProcessId());
  size_t name_at = page_path.size();
  while (name_at > 0 && !platform::IsPathSeparator(page_path[name_at - 1]))
    --name_at;
  std::string path;
  path.reserve(page_path.size() + owner.size() + 8);
  path.append(page_path);
  MakeDraftName(path, name_at, owner, attempt);
  return path;
}

// Made where nothing stood, under the next name where one is taken: what
// stands there is somebody's (another run's live draft, a user's file or
// folder) and is never opened or removed.
MadeDraft CreateDraft(const std::string& page_path) {
  MadeDraft draft;
  for (draft.attempt = 0; draft.attempt < kDraftNameTries; ++draft.attempt) {
    draft.path = DraftPath(page_path, draft.attempt);
    platform::Result<platform::File> made = platform::CreateNewFile(draft.path);
    draft.error = made.error;
    draft.file = std::move(made.value);
    if (!platform::IsAlreadyThere(made.error)) break;
  }
  return draft;
}

// The old page opened to be written over, never through a link; a
// read-only one the user may change loses its mark first, as a page
// replaced by a rename would.
platform::Result<platform::File> OpenForRewrite(const std::string& path) {
  platform::Result<platform::File> opened =
      platform::OpenRegularForWriting(path);
  if (opened.error && platform::IsAccessRefused(opened.error) &&
      platform::FileExists(path) && !platform::ResetAttributes(path))
    opened = platform::OpenRegularForWriting(path);
  return opened;
}

// The drafts of the first `count` pages that are still drafts go.
void RemoveDrafts(const ShowDrafts& drafts, size_t count) {
  for (size_t i = 0; i < count && i < drafts.Tries.size(); ++i) {
    if (drafts.Tries[i] != kRewrittenInPlace) {
      (void)platform::RemoveFile(
          DraftPath(drafts.Folder + PageName(static_cast<long long>(i)),
                    drafts.Tries[i]));
    }
  }
}

[[noreturn]] void EndRun(const ShowDrafts& drafts, size_t count,
                         FailureKind kind, const std::string& message) {
  RemoveDrafts(drafts, count);
  RaiseFailure(kind, message);
}

// Emptied, then written: a run stopped in between leaves the page cut, which
// only a folder that takes no new entry is left open to.
void RewriteInPlace(const PreparedPage& page, const ShowDrafts& drafts,
                    size_t position) {
  platform::Result<platform::File> opened = OpenForRewrite(page.Path);
  if (opened.error) {
    EndRun(drafts, position, FailureKind::kFCreateError,
           CreateFailureText(page.Path, opened.error));
  }
  const std::error_code emptied = platform::TruncateFile(opened.value);
  const platform::Result<std::int64_t> written =
      emptied ? platform::Result<std::int64_t>{0, emptied}
              : platform::WriteBytes(opened.value, page.Text);
  const std::error_code closed = opened.value.Close();
  if (written.error || closed)
    EndRun(drafts, position, FailureKind::kWriteError, "Stream write error");
}

// What a regular file holds at its start, up to the length of a page's
// first line; nothing for what cannot be read.
std::optional<std::string> FileStart(const std::string& path) {
  platform::Result<platform::File> opened = platform::OpenForReading(path);
  if (opened.error) return std::nullopt;
  std::string start(SlidePageStart().size(), '\0');
  size_t got = 0;
  while (got < start.size()) {
    const platform::Result<std::int64_t> read =
        platform::ReadBytes(opened.value, start.data() + got,
                            static_cast<std::int64_t>(start.size() - got));
    if (read.error) return std::nullopt;
    if (read.value <= 0) break;
    got += static_cast<size_t>(read.value);
  }
  start.resize(got);
  return start;
}

}  // namespace

void WriteSlideDraft(const SlideRequest& slide, ShowDrafts& drafts) {
  // The page is written whole under a name of this run's own and renamed
  // over the old one later: a browser showing the loop, or a run stopped at
  // any moment, finds the old page or the new one, never none and never a
  // part.
  const PreparedPage page = PreparePage(slide);
  if (drafts.Tries.empty()) drafts.Folder = FolderPart(page.Path);
  const size_t position = drafts.Tries.size();
  MadeDraft draft = CreateDraft(page.Path);
  if (draft.error) {
    // A folder that takes no new entry (a shared web folder) may still let
    // the user write the page that stands there.
    if (platform::IsAccessRefused(draft.error) &&
        !OpenForRewrite(page.Path).error) {
      drafts.Tries.push_back(kRewrittenInPlace);
      return;
    }
    EndRun(drafts, position, FailureKind::kFCreateError,
           CreateFailureText(page.Path, draft.error));
  }
  const platform::Result<std::int64_t> written =
      platform::WriteBytes(draft.file, page.Text);
  // A close can be where a network share or a quota refuses the data.
  const std::error_code closed = draft.file.Close();
  if (written.error || closed) {
    (void)platform::RemoveFile(draft.path);
    EndRun(drafts, position, FailureKind::kWriteError, "Stream write error");
  }
  drafts.Tries.push_back(draft.attempt);
}

bool IsRewrittenInPlace(const ShowDrafts& drafts, size_t position) {
  return drafts.Tries[position] == kRewrittenInPlace;
}

void PutDraftInPlace(std::string_view page_path, const ShowDrafts& drafts,
                     size_t position) {
  const std::string page = platform::NormalizePath(page_path);
  if (const std::error_code renamed =
          platform::RenameOver(DraftPath(page, drafts.Tries[position]), page)) {
    EndRun(drafts, position + 1, FailureKind::kFCreateError,
           CreateFailureText(page, renamed));
  }
}

void RewriteSlidePage(const SlideRequest& slide, const ShowDrafts& drafts,
                      size_t position) {
  RewriteInPlace(PreparePage(slide), drafts, position);
}

void WriteSlidePage(const SlideRequest& slide) {
  ShowDrafts drafts;
  WriteSlideDraft(slide, drafts);
  if (IsRewrittenInPlace(drafts, 0)) {
    RewriteSlidePage(slide, drafts, 0);
  } else {
    PutDraftInPlace(slide.PagePath, drafts, 0);
  }
}

void RemoveStaleDrafts(const std::string& folder,
                       const std::vector<std::string>& names) {
  const std::uint64_t self = platform::ProcessId();
  for (const std::string& name : names) {
    const std::optional<std::uint64_t> owner = DraftOwner(name);
    if (!owner || (*owner != self && platform::ProcessIsRunning(*owner)))
      continue;
    const std::string path = folder + name;
    const std::optional<std::string> start = FileStart(path);
    if (start && StartsAsASlidePage(*start)) (void)platform::RemoveFile(path);
  }
}
