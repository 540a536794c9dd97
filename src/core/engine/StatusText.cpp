/*
 * Builds the status-line texts: the "[position,count]" counter and a completion line stamped with
 * the local time of day.
 */
#include "engine/StatusText.h"

#include <ctime>

namespace tavrik {

std::string FileCounter(int position, int count) {
    return "[" + std::to_string(position) + "," + std::to_string(count) + "]";
}

std::string TimeOfDayText() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // Local time, whereas the run report's IsoTimeNow uses UTC.
    localtime_r(&now, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%H:%M:%S", &local);
    return buf;
}

std::string CompletionStatus(std::string_view doneText) {
    std::string s = "[" + TimeOfDayText() + "]: ";
    s += doneText;
    return s;
}

}  // namespace tavrik
