#pragma once

#include <string>
#include <string_view>

namespace tavrik {

// "[position,count]" as shown before the progress text.
std::string FileCounter(int position, int count);

// "[" + time of day + "]: " + completion text.
std::string CompletionStatus(std::string_view doneText);

// The time of day in the long time format (HH:MM:SS).
std::string TimeOfDayText();

}  // namespace tavrik
