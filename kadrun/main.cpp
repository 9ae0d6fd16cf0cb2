// kadrun: a self-advancing slideshow, one page per picture of a folder.
#include <string>
#include <vector>

#include "console.h"
#include "delay.h"
#include "failure.h"
#include "page_name.h"
#include "paths.h"
#include "platform.h"
#include "slide_page.h"
#include "text.h"

namespace {

struct SlideshowRun {
  std::string SourcePath;
  std::string ImageDir;
  std::string OutputDir;
  std::string ImageExt;
  std::string GalleryPage;
  std::string DelaySeconds;
  std::vector<std::string> ImageList;
  // The folder's names that end in "~", among them what earlier runs that
  // were stopped left of their drafts.
  std::vector<std::string> TildeNames;
};

void WriteNotes() {
  console::WriteLine(
      "UWAGA: 1. Przed skorzystaniem z programu \"Kalejdor\", nalezy");
  console::WriteLine(
      "          (jezeli zachodzi taka potrzeba) najpierw wykonac zmiane");
  console::WriteLine(
      "          rozmiaru zdjecia w innym programie (np. IrfanView");
  console::WriteLine("          lub FastStone Photo Resizer).");
  console::WriteBlankLine();
  console::WriteLine(
      "       2. Program \"Kalejdor\" mozna w kazdej chwili wylaczyc,");
  console::WriteLine(
      "          klikajac lewym przyciskiem myszy na znaku X tego okna");
  console::WriteLine(
      "          lub naciskajac kombinacje klawiszy ALT(lewy)+SPACJA");
  console::WriteLine("          i wybierajac z menu polecenie ZAMKNIJ.");
  console::WriteBlankLine();
  console::WriteBlankLine();
}

// Only the folder and the extension of the argument are used; the named
// picture need not exist.
void ResolveArgument(SlideshowRun& run) {
  // Folder and extension are both cut from this one resolved path, so it has to be set before
  // either of them.
  run.SourcePath =
      AbsolutePath(platform::NormalizePath(platform::FirstArgument()));
  run.ImageDir = Trim(FolderPart(run.SourcePath));
  console::WriteBlankLine();
  console::WriteLine("Zdjecia beda pobierane z katalogu:");
  console::WriteLine(console::QuotedValue(run.ImageDir));
  run.OutputDir = run.ImageDir;
  console::WriteBlankLine();
  console::WriteLine("Dane beda zapisywane w katalogu:");
  console::WriteLine(console::QuotedValue(run.ImageDir));
  run.ImageExt = Trim(ExtensionPart(run.SourcePath));
}

// Names are kept as found, letter case too: a trimmed " dup.png" would show
// "dup.png", and a web server that tells case apart would not find a folded
// "img_0001.jpg" for IMG_0001.JPG.
void ListPictures(SlideshowRun& run) {
  run.ImageList =
      platform::FindFiles(run.ImageDir, run.ImageExt, &run.TildeNames);
}

SlideRequest PageRequest(const SlideshowRun& run, long long i,
                         const std::string& picture_count) {
  const long long count = static_cast<long long>(run.ImageList.size());
  return {.DelaySeconds = run.DelaySeconds,
          .PagePath = run.OutputDir + PageName(i),
          .NextPageName = PageName(i == count - 1 ? 0 : i + 1),
          .ImageName = run.ImageList[static_cast<std::size_t>(i)],
          .GalleryPage = run.GalleryPage,
          .PictureNumber = DecimalText(i + 1),
          .PictureCount = picture_count};
}

// Every page is drafted first and the drafts then take their pages' places
// from the last to the first: a page is put in place only once the page it
// leads to is whole, so a run stopped at any moment leaves a whole loop,
// also where the show gains or loses pictures.
void WritePages(const SlideshowRun& run) {
  const long long count = static_cast<long long>(run.ImageList.size());
  const std::string picture_count = DecimalText(count);
  ShowDrafts drafts;
  drafts.Tries.reserve(run.ImageList.size());
  for (long long i = 0; i < count; ++i) {
    const std::string& image = run.ImageList[static_cast<std::size_t>(i)];
    console::WriteLine("--> " + run.ImageDir + image);
    WriteSlideDraft(PageRequest(run, i, picture_count), drafts);
    console::WriteLine("    " + run.OutputDir + image);
  }
  for (long long i = count - 1; i >= 0; --i) {
    const auto position = static_cast<std::size_t>(i);
    if (IsRewrittenInPlace(drafts, position)) {
      RewriteSlidePage(PageRequest(run, i, picture_count), drafts, position);
    } else {
      PutDraftInPlace(run.OutputDir + PageName(i), drafts, position);
    }
  }
  // Drafts whose run ended before this one looked go; one that a run
  // going on meanwhile leaves is for the next run to find.
  RemoveStaleDrafts(run.OutputDir, run.TildeNames);
}

// Both early returns come before ListPictures and WritePages, so a run given up there writes no
// page, yet it returns the same 0 as a finished one.
int RunSlideshow() {
  SlideshowRun run;
  console::WriteBanner("Kalejdor", "1.5", "2014-01-16");
  WriteNotes();
  ResolveArgument(run);

  if (run.ImageExt.empty()) {
    console::WriteBlankLine();
    console::WriteBlankLine();
    console::WriteLine("BLAD -?Brak jakiegokolwiek rozszerzenia informujacego");
    console::WriteLine(
        "       o rodzaju plikow graficznych w danym katalogu! ");
    console::WaitForEnter();
    return 0;
  }

  console::WriteBlankLine();
  console::WriteLine("Pliki posiadaja rozszerzenie \"*" + run.ImageExt + "\".");
  console::WriteBlankLine();
  run.GalleryPage = console::Ask(
      "Podaj nazwe pliku (np. index.html), z ktorego wywolano galerie: ");
  // Only this test uses a trimmed view; the page links get the answer as Ask returned it.
  if (TrimView(run.GalleryPage).empty()) return 0;

  console::WriteBlankLine();
  // Kept as the plain decimal value: a refresh only fires on leading digits.
  run.DelaySeconds = AcceptedDelay(console::Ask(
      "Czas (w sekundach), po ktorym nastapi przejscie do kolejnej strony: "));

  // The total printed below and the pages written both come from this one listing, so they agree
  // even if the folder changes meanwhile. An empty list prints 0 and writes no page.
  ListPictures(run);
  console::WriteBlankLine();
  console::WriteLine("Pokaz bedzie zawieral " +
                     DecimalText(static_cast<long long>(run.ImageList.size())) +
                     " plik(i/ow).");
  console::WriteBlankLine();
  console::WriteLine("Pliki beda zapisywane do katalogu:");
  console::WriteLine(console::QuotedValue(run.OutputDir));
  console::WriteBlankLine();
  console::WriteBlankLine();
  console::WriteLine("Wykonuje zadanie...");
  WritePages(run);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // RunSlideshow is handed over uncalled and takes no parameters; the picture argument reaches it
  // through platform::FirstArgument.
  return RunMainFlow(argc, argv, RunSlideshow);
}
