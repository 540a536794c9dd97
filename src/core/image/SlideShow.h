#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/OperationTable.h"
#include "engine/QueueObserver.h"
#include "engine/RunControl.h"
#include "image/ResizeImage.h"

namespace tavrik {

// The two kinds of slide show.
enum class SlideShowKind { Website, Standalone };

// The settings of one slide show, as its block carries them.
struct SlideShowSettings {
    SlideShowKind kind = SlideShowKind::Website;
    std::string title;           // TITLE, inserted as typed
    std::string targetDir;       // TARGET_DIR
    bool createIndex = false;    // CREATE_INDEX
    std::string columns = "4";   // COLUMNS, read as a whole number at the first thumbnail
    int boxWidth = 760;          // WIDTH
    int boxHeight = 420;         // HEIGHT
    int filter = 1;              // FILTER, position in the resampling filter table
    bool showName = true;        // SHOW_NAME
    bool showSize = true;        // SHOW_SIZE
    bool showDimensions = true;  // SHOW_DIMENSIONS
    bool stretchSmall = true;    // STRETCH_SMALL: off keeps pictures that fit the box at their size
    bool autoAdvance = false;    // AUTOADVANCE
    int advanceSeconds = 5;      // ADV_SECONDS
    bool replaceExisting = false;  // REPLACE_EXISTING: files of the show's names may be replaced
};

// The keys of a slide show block, with type, default, help and choices.
std::vector<OperationKey> SlideShowKeys();

// Reads a slide show block. Throws TavrikError for an unknown KIND, an empty TARGET_DIR, or a
// WIDTH, HEIGHT, FILTER or (with AUTOADVANCE) ADV_SECONDS that is not a whole number.
SlideShowSettings ReadSlideShowSettings(const std::string& block);

// The pictures of a show: the paths whose extension names a readable image format, in order.
std::vector<std::string> SlideShowPictures(const std::vector<std::string>& files);

// The size text of a file of n bytes on a picture page: "500Bytes", "1KB", "1MB".
std::string SlideShowSizeText(uint64_t bytes);

// The navigation rows of page `index` of a show of `count` pages.
std::string SlideShowNavigation(int index, int count, bool withIndex);

// A show as the generator sets out to write it: its settings, the target folder (absolute,
// ending in "/") and the pictures (absolute paths, each once, in order).
struct SlideShowPlan {
    SlideShowSettings settings;
    std::string target;
    std::vector<std::string> pictures;
};

// Reads the block and picks the pictures of the files; refuses, before anything is written, a
// bad block, a target folder that holds one of the pictures, two pictures of one name, two
// files of the show written to one name, or (standalone) a name with a line break.
SlideShowPlan PlanSlideShow(const std::string& block, const std::vector<std::string>& files);

// Every file the show writes, relative to its target folder, in the order it writes them.
std::vector<std::string> SlideShowOutputs(const SlideShowPlan& plan);

// The show's files that are already in its target folder, relative to it. Throws, naming it,
// for one that is not a regular file (a folder, a link, a pipe) or has other hard links: the
// show never replaces such.
std::vector<std::string> SlideShowFilesInTheWay(const SlideShowPlan& plan);

// Refuses, naming them, the files already in the target folder the show would replace,
// unless the block allows it (REPLACE_EXISTING=1).
void RefuseFilesInTheWay(const SlideShowPlan& plan);

// The files a show of the block over the files would replace, relative to its target folder:
// what the desktop asks about before it runs. Throws what PlanSlideShow and
// SlideShowFilesInTheWay throw.
std::vector<std::string> SlideShowFilesToReplace(const std::string& block,
                                                 const std::vector<std::string>& files);

// Fitting a picture into a box with one of the resampling filters (throws for no such filter);
// the index's thumbnails fit 100 x 100.
ResizeRequest SlideShowBoxRequest(int width, int height, int filter);
ResizeRequest SlideShowThumbnailRequest();

// True when a website's page shows the picture of this header size scaled into the box: always
// with STRETCH_SMALL, else when it does not fit (or its size cannot be read).
bool SlideShowScalesPicture(const SlideShowSettings& settings, int width, int height);

// The navigation images a website copies into "navpics", and where the program keeps each.
std::vector<std::string> SlideShowNavigationImages();
std::string NavigationImageSource(const std::string& name);

// The name of the viewer in a standalone show.
inline constexpr const char* kSlideShowViewerName = "slideshow.exe";

// Builds the slide show of the block from the pictures (files of other types are left out) in
// the target folder, reporting progress and status through the observer (may be null). A
// website gets one page per picture with the picture scaled to fit the box, the navigation
// images and optionally an index page of thumbnails; a standalone show gets byte copies of the
// pictures, "piclist.txt", "settings.ini" and the viewer "slideshow.exe" from the program's
// folder. The target folder is created when missing. An empty target folder, one that holds
// any of the pictures themselves, two pictures with the same name, or files of the show's
// names already in the folder (unless REPLACE_EXISTING=1) are refused before anything is
// written. Names from files are escaped in the pages (the title stays markup, as typed).
// Other errors stop the generation where they happen, naming the file.
// A website's copies are worked out by `options.jobs` workers (0: one per core) and put in
// place in picture order; a stop request (`options.stopRequested`) ends the generation before
// the next copy is put in place, with an error saying where it stopped.
void GenerateSlideShow(const std::string& block, const std::vector<std::string>& pictures,
                       IQueueObserver* observer, const RunOptions& options = {});

}  // namespace tavrik
