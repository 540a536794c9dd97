#pragma once

#include <atomic>
#include <charconv>
#include <string>

#include "engine/RunControl.h"
#include "shell/Settings.h"

namespace tavrik {

// Keys of our own in the settings file's OPTIONS section: how runs treat the files they rewrite.
inline constexpr const char* kKeepDatesKey = "KEEPDATES";  // "1": keep modification times
inline constexpr const char* kLineEndsKey = "LINEENDS";    // "KEEP" or "CRLF" (the default)
inline constexpr const char* kJobsKey = "JOBS";  // workers of a text run; "0": one per core

// The stored number of workers; 0 (one per core) unless it is a whole number up to kMostJobs.
inline int JobsFromSetting(const std::string& text) {
    int jobs = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, jobs);
    if (error != std::errc() || stop != end || jobs < 0 || jobs > kMostJobs) return 0;
    return jobs;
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
