// One slide page: its 22 lines, and writing them in one piece.
#ifndef KADRUN_SLIDE_PAGE_H_
#define KADRUN_SLIDE_PAGE_H_

#include <string>
#include <string_view>

#include "platform.h"

// What the page shows, every text as it goes onto the page.
struct SlidePageValues {
  std::string_view DelaySeconds;
  std::string_view NextPageName;
  std::string_view ImageName;  // the name's bytes (UTF-8 in the Windows build)
  std::string_view GalleryPage;
  std::string_view PictureNumber;
  std::string_view PictureCount;
  platform::Date Date;
};

// The page's bytes: 22 lines, each ended by CR LF.
std::string SlidePageText(const SlidePageValues& values);

// A file name as an IMG SRC value: every byte but letters, digits and
// - . _ ~ ! $ ' ( ) * + , ; = @ is written as %XX, so that the browser asks
// for exactly these bytes (no scheme, no "\" read as "/", nothing stripped,
// no character reference, no byte read as another character set).
std::string ImageSourceValue(std::string_view name);

// A file name as a TITLE value that the browser decodes back to the name:
// & " < > as references (text like "&amp;" in a name stays text), and TAB,
// LF and CR as numeric ones (a raw CR would be read as LF).
std::string ImageTitleValue(std::string_view name);

// One page as the run hands it over, before WriteSlidePage normalises it.
struct SlideRequest {
  std::string DelaySeconds;
  std::string PagePath;
  std::string NextPageName;
  std::string ImageName;
  std::string GalleryPage;
  std::string PictureNumber;
  std::string PictureCount;
};

// Builds the page and saves it at PagePath, replacing any file there. A file
// that cannot be created, written whole or closed ends the run with a
// failure.
void WriteSlidePage(const SlideRequest& slide);

#endif  // KADRUN_SLIDE_PAGE_H_
