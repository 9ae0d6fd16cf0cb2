#include "slide_page.h"

#include <cstdio>

#include "console.h"
#include "failure.h"
#include "files.h"
#include "paths.h"
#include "text.h"

namespace {

std::string IsoDate(const platform::Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month,
                date.day);
  return text;
}

}  // namespace

std::string ImageSourceValue(std::string_view name) {
  std::string value;
  value.reserve(name.size());
  for (char c : name) {
    switch (c) {
      case '"': value += "%22"; break;
      case '#': value += "%23"; break;
      case '%': value += "%25"; break;
      case '?': value += "%3F"; break;
      default: value += c;
    }
  }
  return value;
}

std::string ImageTitleValue(std::string_view name) {
  std::string value;
  value.reserve(name.size());
  for (char c : name) {
    if (c == '"')
      value += "&quot;";
    else
      value += c;
  }
  return value;
}

std::string SlidePageText(const SlidePageValues& v) {
  const std::string credit = kAuthorCredit;
  const std::string lines[] = {
      "<HTML><HEAD><TITLE>Lumetta 1.5 " + credit + "</TITLE>",
      "<!-- Lumetta 1.5 -->",
      "<!-- " + credit + " -->",
      "<!-- Data wykonania strony: " + IsoDate(v.Date) + " -->",
      "<META HTTP-EQUIV=\"Content-Language\" CONTENT=\"pl\">",
      "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">",
      "<META HTTP-EQUIV=\"refresh\" CONTENT=\"" + std::string(v.DelaySeconds) +
          "; URL=" + std::string(v.NextPageName) + "\">",
      "</HEAD><BODY BGCOLOR=\"black\">",
      "<CENTER><TABLE BORDER=\"0\">",
      Spaces(15) + "<TR><TD WIDTH=\"10\">&nbsp;</TD>",
      Spaces(19) +
          "<TD WIDTH=\"160\" ALIGN=\"left\">&nbsp;<FONT FACE=\"Verdana\" "
          "SIZE=\"3\" COLOR=\"#C0C0C0\">" +
          std::string(v.PictureNumber) + "&nbsp;/&nbsp;" +
          std::string(v.PictureCount) + "</FONT>&nbsp;</TD>",
      Spaces(19) +
          "<TD WIDTH=\"160\" ALIGN=\"right\">&nbsp;<A STYLE=\"text-decoration: "
          "none\" HREF=\"" +
          std::string(v.GalleryPage) + "\">",
      Spaces(59) +
          "<FONT FACE=\"Verdana\" SIZE=\"3\" COLOR=\"red\"><B>X</B>&nbsp;<FONT "
          "COLOR=\"#C0C0C0\">Zamknij</FONT></FONT></A>&nbsp;</TD>",
      Spaces(19) + "<TD WIDTH=\"10\">&nbsp;</TD></TR>",
      Spaces(15) + "<TR><TD WIDTH=\"10\">&nbsp;</TD>",
      Spaces(19) +
          "<TD COLSPAN=\"2\" WIDTH=\"320\" ALIGN=\"center\"><IMG SRC=\"" +
          ImageSourceValue(v.ImageName) + "\" TITLE=\"Nazwa pliku:&nbsp;" +
          ImageTitleValue(v.ImageName) + "\"></TD>",
      Spaces(19) + "<TD WIDTH=\"10\">&nbsp;</TD></TR>",
      Spaces(15) + "<TR><TD WIDTH=\"10\">&nbsp;</TD>",
      Spaces(19) + "<TD COLSPAN=\"2\">&nbsp;</TD>",
      Spaces(19) + "<TD WIDTH=\"10\">&nbsp;</TD></TR>",
      Spaces(8) + "</TABLE></CENTER>",
      "</BODY></HTML>",
  };
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

void WriteSlidePage(std::string DelaySeconds, std::string PagePath,
                    std::string NextPageName, std::string ImageName,
                    const std::string& GalleryPage,
                    const std::string& PictureNumber,
                    const std::string& PictureCount) {
  DelaySeconds = NormalizeArg(DelaySeconds);
  PagePath = platform::NormalizePath(PagePath);
  NextPageName = NormalizeArg(NextPageName);
  ImageName = platform::NormalizePath(ImageName);
  const std::string page_name = platform::FileNameForUtf8Page(ImageName);
  const std::string text = SlidePageText(
      {DelaySeconds, NextPageName, page_name, GalleryPage, PictureNumber,
       PictureCount, platform::LocalDate()});

  ClearTarget(PagePath);
  int error = 0;
  platform::FileHandle file = platform::CreateEmptyFile(PagePath, &error);
  if (file == platform::kNoFile) {
    RaiseFailure("EFCreateError", "Cannot create file \"" +
                                      AbsolutePath(PagePath) + "\". " +
                                      platform::SystemErrorText(error));
  }
  long written = platform::WriteBytes(file, text, &error);
  platform::CloseFile(file, &error);
  if (written != static_cast<long>(text.size()))
    RaiseFailure("EWriteError", "Stream write error");
}
