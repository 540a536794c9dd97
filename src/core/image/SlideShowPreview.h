#pragma once

#include <string>
#include <vector>

#include "engine/Queue.h"

namespace tavrik {

// Dry run of Make Slideshow: refuses the block and files as the generator does before writing
// (see PlanSlideShow), checks that the program's navigation images or viewer can be read and the
// target folder made, and returns what gives, per queued file, the files the show would write
// for it, one path a line: for the first picture also the files every show has (index page,
// navigation images; viewer, picture list, settings). A picture that the show could not read,
// scale or write fails as it would in the run. Queued files that are no pictures are left out
// and say so. Nothing is written, no folder made.
PreviewCallback BindSlideShowPreview(const std::string& block,
                                     const std::vector<std::string>& files);

}  // namespace tavrik
