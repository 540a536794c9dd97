#pragma once

#include <atomic>
#include <charconv>
#include <string>

#include "engine/RunControl.h"
#include "imaging/PictureLimits.h"
#include "shell/Settings.h"

namespace tavrik {

// Keys of our own in the settings file's OPTIONS section: how runs treat the files they rewrite.
inline constexpr const char* kKeepDatesKey = "KEEPDATES";  // "1": keep modification times
inline constexpr const char* kLineEndsKey = "LINEENDS";    // "KEEP" or "CRLF" (the default)
inline constexpr const char* kJobsKey = "JOBS";  // workers of a text run; "0": one per core
// How large a picture may be opened: megapixels ("0" or none: the default) and the memory
// budget the workers share ("2G", "512M"; none: the default).
inline constexpr const char* kMaxMegapixelsKey = "MAXMEGAPIXELS";
inline constexpr const char* kMemoryLimitKey = "MEMORYLIMIT";

// The most megapixels the Options dialog takes: the largest picture any reader opens.
inline constexpr int kMostMegapixels = 4295;

// The stored number of workers; 0 (one per core) unless it is a whole number up to kMostJobs.
inline int JobsFromSetting(const std::string& text) {
    int jobs = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, jobs);
    if (error != std::errc() || stop != end || jobs < 0 || jobs > kMostJobs) return 0;
    return jobs;
}

// The stored picture limits; a field that is missing or not valid keeps its default (0).
inline PictureLimits PictureLimitsFromSettings() {
    PictureLimits limits;
    const std::string megapixels = ReadSetting("OPTIONS", kMaxMegapixelsKey);
    int value = 0;
    const char* end = megapixels.data() + megapixels.size();
    const auto [stop, error] = std::from_chars(megapixels.data(), end, value);
    if (error == std::errc() && stop == end && value > 0 && value <= kMostMegapixels) {
        limits.maxPixels = static_cast<uint64_t>(value) * 1'000'000;
    }
    limits.memoryBudget = ParseByteSize(ReadSetting("OPTIONS", kMemoryLimitKey)).value_or(0);
    return limits;
}

// The options of a desktop run: the three settings, and the Cancel button's stop flag.
inline RunOptions RunOptionsFromSettings(const std::atomic<bool>* stopRequested) {
    RunOptions options;
    options.keepDates = ReadSettingFlag("OPTIONS", kKeepDatesKey);
    options.lineEnds =
        ReadSetting("OPTIONS", kLineEndsKey) == "KEEP" ? LineEnds::Keep : LineEnds::CrLf;
    options.jobs = JobsFromSetting(ReadSetting("OPTIONS", kJobsKey));
    options.stopRequested = stopRequested;
    return options;
}

}  // namespace tavrik
