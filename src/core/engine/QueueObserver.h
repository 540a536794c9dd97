#pragma once

#include <string>

#include "engine/RunControl.h"
#include "undo/SnapshotRequest.h"

namespace tavrik {

// What a pass reports while it runs. The desktop program binds it to its progress bar, status
// panel, busy cursor and event loop; tavrik-batch to its output. Every method may be ignored.
class IQueueObserver {
public:
    virtual ~IQueueObserver() = default;
    // The progress bar's position and maximum.
    virtual void SetProgress(int /*position*/, int /*maximum*/) {}
    // The status line's text.
    virtual void SetStatus(const std::string& /*text*/) {}
    // Busy cursor on or off.
    virtual void SetBusy(bool /*busy*/) {}
    // Lets the user interface handle pending events (repaint, input that is held off).
    virtual void ProcessEvents() {}
    // Called every few tens of milliseconds while the pass waits for a file worked on by
    // another thread, so that the user interface can stay responsive (repaint, Cancel).
    virtual void KeepResponsive() {}
    // A file the pass left alone on purpose (a file with NUL bytes in the text pass).
    virtual void FileSkipped(const std::string& /*path*/, const std::string& /*reason*/) {}
    // One file done (or, in a dry run, described): what the pass did to it and why. Raised in
    // queue order, after the file's result is committed.
    virtual void FileFinished(int /*position*/, const FileOutcome& /*outcome*/) {}
    // Raised at the end of the text, file, extension and case passes (the "OnDone" notification).
    virtual void Done() {}
};

}  // namespace tavrik
