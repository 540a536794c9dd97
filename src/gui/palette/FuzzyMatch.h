#pragma once

#include <QString>

namespace tavrik {

// How well `pattern` matches `text` when its letters occur in `text` in order, not necessarily
// side by side ("chkall" matches "Check All"), case-insensitive; spaces in the pattern are
// ignored. -1 when they do not occur; otherwise higher is better: letters side by side and
// letters at the start of a word count more, and an empty pattern matches everything with 0.
int FuzzyScore(const QString& pattern, const QString& text);

}  // namespace tavrik
