#pragma once

#include <QImage>
#include <string>

namespace tavrik {

struct Operation;

// The picture an operation would make of the picture at `path`, computed by running it on a
// private copy in a temporary folder that is removed afterwards; the user's file is only read.
// Only for picture operations that rewrite their own file and nothing else (the undoable ones);
// a null image for any other operation, or when the run or the reading fails.
QImage PictureAfterOnCopy(const Operation& op, const std::string& block, const std::string& path);

}  // namespace tavrik
