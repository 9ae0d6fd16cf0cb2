// One slide page: its 22 lines, and writing them in one piece.
#ifndef KADRUN_SLIDE_PAGE_H_
#define KADRUN_SLIDE_PAGE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The name of a page's draft, made beside the page by the process `owner`:
// the page's name with its dot turned to "_", the owner's number, a number
// of the try where an earlier one was taken, and a "~" ("ani0000_htm_41~",
// "ani0000_htm_41_2~"). Having no dot, no search for "*" + an extension
// lists it, and no page is named so; the owner's number keeps two runs on
// one folder apart and tells a draft whose run has ended.
std::string DraftName(std::string_view page_name, std::uint64_t owner,
                      int attempt);

// The number of the process that made `name`, when it is a name DraftName
// gives.
std::optional<std::uint64_t> DraftOwner(std::string_view name);

// Whether `start` (the first bytes of a file) is how every slide page
// begins, or a part of that: what a draft holds, however little of it was
// written.
bool StartsAsASlidePage(std::string_view start);

// The drafts of one run's show, page i being PageName(i) of one folder: the
// try under whose name DraftName made each page's draft, or kRewrittenInPlace
// where the folder takes no new entry and the old page is written over.
// Four bytes a page, whatever the folder's path.
struct ShowDrafts {
  std::string Folder;
  std::vector<int> Tries;
};
inline constexpr int kRewrittenInPlace = -1;

// Writes the page whole as this run's draft beside it, named after the
// show's next position, and notes it at the end of `drafts`; where the folder
// refuses the draft but the old page is a regular file that may be written,
// notes the page for rewriting. Nothing that the run did not make is opened for
// writing or removed. On a failure every draft in `drafts` is removed and the
// run ends.
void WriteSlideDraft(const SlideRequest& slide, ShowDrafts& drafts);

// Whether page `position` has no draft: its folder took none, and the old
// page is written over (RewriteSlidePage) instead.
bool IsRewrittenInPlace(const ShowDrafts& drafts, std::size_t position);

// Puts the draft of page `position` at `page_path` in one step, in place of
// whatever file or link stood there: an opener finds the old page or the new
// one, whole. On a failure the drafts not yet in place are removed and the
// run ends.
void PutDraftInPlace(std::string_view page_path, const ShowDrafts& drafts,
                     std::size_t position);

// Builds page `position` again and writes it over the old page, emptied
// first (a run stopped then may leave it cut). On a failure the drafts not
// yet in place are removed and the run ends.
void RewriteSlidePage(const SlideRequest& slide, const ShowDrafts& drafts,
                      std::size_t position);

// One page on its own, as the first of a show: its draft, then in its
// place.
void WriteSlidePage(const SlideRequest& slide);

// Removes the drafts among `names` (entries of `folder` that the run's
// search found) that runs which have ended left: only names DraftName
// gives, of a process that runs no more (or of this one, which has put all
// of its own in place by then), that hold the start of a slide page.
void RemoveStaleDrafts(const std::string& folder,
                       const std::vector<std::string>& names);

#endif  // KADRUN_SLIDE_PAGE_H_
