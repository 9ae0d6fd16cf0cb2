#include "slide_page.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "console.h"
#include "failure.h"
#include "files.h"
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

void WriteSlidePage(const SlideRequest& slide) {
  const std::string delay = NormalizeArg(slide.DelaySeconds);
  const std::string page_path = platform::NormalizePath(slide.PagePath);
  const std::string next_page = NormalizeArg(slide.NextPageName);
  // A found name is used as found: trimming or folding it could name
  // another file.
  const std::string text = SlidePageText(
      {delay, next_page, slide.ImageName, slide.GalleryPage,
       slide.PictureNumber, slide.PictureCount, platform::LocalDate()});

  ClearTarget(page_path);
  platform::Result<platform::File> page = platform::CreateEmptyFile(page_path);
  if (page.error) {
    RaiseFailure(FailureKind::kFCreateError,
                 "Cannot create file \"" + AbsolutePath(page_path) + "\". " +
                     platform::SystemErrorText(page.error));
  }
  const platform::Result<std::int64_t> written =
      platform::WriteBytes(page.value, text);
  // A close can be where a network share or a quota refuses the data.
  const std::error_code closed = page.value.Close();
  if (written.error || closed)
    RaiseFailure(FailureKind::kWriteError, "Stream write error");
}
