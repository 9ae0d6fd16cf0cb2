#include "slide_page.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <system_error>

#include "console.h"
#include "failure.h"
#include "paths.h"
#include "text.h"

namespace {

std::string IsoDate(const platform::Date& date) {
  char text[16];
  (void)std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year,
                      date.month, date.day);
  return text;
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

std::string SlidePageText(const SlidePageValues& v) {
  // The page grows in one buffer: it is built once per picture, and a string
  // per line and per piece cost more than the page's own write.
  std::string page;
  page.reserve(1536);
  auto line = [&page](int indent,
                      std::initializer_list<std::string_view> pieces) {
    page.append(static_cast<size_t>(indent), ' ');
    for (std::string_view piece : pieces) page.append(piece);
    page.append("\r\n");
  };
  const std::string_view credit = kAuthorCredit;
  line(0, {"<HTML><HEAD><TITLE>Lumetta 1.5 ", credit, "</TITLE>"});
  line(0, {"<!-- Lumetta 1.5 -->"});
  line(0, {"<!-- ", credit, " -->"});
  line(0, {"<!-- Data wykonania strony: ", IsoDate(v.Date), " -->"});
  line(0, {"<META HTTP-EQUIV=\"Content-Language\" CONTENT=\"pl\">"});
  line(0, {"<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
           "charset=utf-8\">"});
  line(0, {"<META HTTP-EQUIV=\"refresh\" CONTENT=\"", v.DelaySeconds,
           "; URL=", v.NextPageName, "\">"});
  line(0, {"</HEAD><BODY BGCOLOR=\"black\">"});
  line(0, {"<CENTER><TABLE BORDER=\"0\">"});
  line(15, {"<TR><TD WIDTH=\"10\">&nbsp;</TD>"});
  line(19, {"<TD WIDTH=\"160\" ALIGN=\"left\">&nbsp;<FONT FACE=\"Verdana\" "
            "SIZE=\"3\" COLOR=\"#C0C0C0\">",
            v.PictureNumber, "&nbsp;/&nbsp;", v.PictureCount,
            "</FONT>&nbsp;</TD>"});
  line(19,
       {"<TD WIDTH=\"160\" ALIGN=\"right\">&nbsp;<A STYLE=\"text-decoration: "
        "none\" HREF=\"",
        v.GalleryPage, "\">"});
  line(59,
       {"<FONT FACE=\"Verdana\" SIZE=\"3\" COLOR=\"red\"><B>X</B>&nbsp;<FONT "
        "COLOR=\"#C0C0C0\">Zamknij</FONT></FONT></A>&nbsp;</TD>"});
  line(19, {"<TD WIDTH=\"10\">&nbsp;</TD></TR>"});
  line(15, {"<TR><TD WIDTH=\"10\">&nbsp;</TD>"});
  line(19, {"<TD COLSPAN=\"2\" WIDTH=\"320\" ALIGN=\"center\"><IMG SRC=\"",
            ImageSourceValue(v.ImageName), "\" TITLE=\"Nazwa pliku:&nbsp;",
            ImageTitleValue(v.ImageName), "\"></TD>"});
  line(19, {"<TD WIDTH=\"10\">&nbsp;</TD></TR>"});
  line(15, {"<TR><TD WIDTH=\"10\">&nbsp;</TD>"});
  line(19, {"<TD COLSPAN=\"2\">&nbsp;</TD>"});
  line(19, {"<TD WIDTH=\"10\">&nbsp;</TD></TR>"});
  line(8, {"</TABLE></CENTER>"});
  line(0, {"</BODY></HTML>"});
  return page;
}

std::string PageDraftPath(std::string_view page_path) {
  const std::string folder = FolderPart(page_path);
  std::string name(page_path.substr(folder.size()));
  std::replace(name.begin(), name.end(), '.', '_');
  return folder + name + "~";
}

namespace {

std::string CreateFailureText(const std::string& page_path,
                              std::error_code error) {
  return "Cannot create file \"" + AbsolutePath(page_path) + "\". " +
         platform::SystemErrorText(error);
}

// A draft that a stopped run left behind stands in the way of the next one:
// it goes, and the create is tried once more.
platform::Result<platform::File> CreateDraft(const std::string& draft_path) {
  platform::Result<platform::File> draft = platform::CreateNewFile(draft_path);
  if (!draft.error || platform::RemoveFile(draft_path)) return draft;
  return platform::CreateNewFile(draft_path);
}

}  // namespace

void WriteSlidePage(const SlideRequest& slide) {
  const std::string delay = NormalizeArg(slide.DelaySeconds);
  const std::string page_path = platform::NormalizePath(slide.PagePath);
  const std::string next_page = NormalizeArg(slide.NextPageName);
  // A found name is used as found: trimming or folding it could name
  // another file.
  const std::string text = SlidePageText(
      {delay, next_page, slide.ImageName, slide.GalleryPage,
       slide.PictureNumber, slide.PictureCount, platform::LocalDate()});

  // The page is written whole under another name and then renamed over the
  // old one: a browser showing the loop, or a run stopped at any moment,
  // finds the old page or the new one, never none and never a part.
  const std::string draft_path = PageDraftPath(page_path);
  platform::Result<platform::File> draft = CreateDraft(draft_path);
  if (draft.error) {
    RaiseFailure(FailureKind::kFCreateError,
                 CreateFailureText(page_path, draft.error));
  }
  const platform::Result<std::int64_t> written =
      platform::WriteBytes(draft.value, text);
  // A close can be where a network share or a quota refuses the data.
  const std::error_code closed = draft.value.Close();
  if (written.error || closed) {
    (void)platform::RemoveFile(draft_path);
    RaiseFailure(FailureKind::kWriteError, "Stream write error");
  }
  if (const std::error_code renamed =
          platform::RenameOver(draft_path, page_path)) {
    (void)platform::RemoveFile(draft_path);
    RaiseFailure(FailureKind::kFCreateError,
                 CreateFailureText(page_path, renamed));
  }
}
