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
  std::string_view ImageName;  // as the page's utf-8 must spell it
  std::string_view GalleryPage;
  std::string_view PictureNumber;
  std::string_view PictureCount;
  platform::Date Date;
};

// The page's bytes: 22 lines, each ended by CR LF.
std::string SlidePageText(const SlidePageValues& values);

// A file name as an IMG SRC value: the bytes that would cut the URL, decode
// to another name or end the attribute are percent-encoded.
std::string ImageSourceValue(std::string_view name);

// A file name as a TITLE value: a double quote would end the attribute.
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
