#pragma once

#include <atomic>

#include "engine/RunControl.h"
#include "shell/Settings.h"

namespace tavrik {

// Keys of our own in the settings file's OPTIONS section: how runs treat the files they rewrite.
inline constexpr const char* kKeepDatesKey = "KEEPDATES";  // "1": keep modification times
inline constexpr const char* kLineEndsKey = "LINEENDS";    // "KEEP" or "CRLF" (the default)

// The options of a desktop run: the two settings, and the Cancel button's stop flag.
inline RunOptions RunOptionsFromSettings(const std::atomic<bool>* stopRequested) {
    RunOptions options;
    options.keepDates = ReadSettingFlag("OPTIONS", kKeepDatesKey);
    options.lineEnds =
        ReadSetting("OPTIONS", kLineEndsKey) == "KEEP" ? LineEnds::Keep : LineEnds::CrLf;
    options.stopRequested = stopRequested;
    return options;
}

}  // namespace tavrik
